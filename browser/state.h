#pragma once
// The browser's global state: view mode, conversion options, the three path
// buffers, the browse position and the key-bar texts. All of it lives for one
// run; nothing is saved between runs.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "icons/colour_rule.h"
#include "platform/dos.h"

namespace looksee {

// The browser's fixed path buffers: 51 characters and the terminator.
constexpr std::size_t PathBufferSize = 52;
constexpr std::size_t PathMaxLength = PathBufferSize - 1;
// Room that StartBrowse and "Open file" need after a directory: a backslash
// and a 12-character 8.3 name.
constexpr std::size_t DirMaxLength = PathMaxLength - 1 - 12;  // 38
using PathBuffer = std::array<char, PathBufferSize>;

// The text up to the terminator (the whole buffer if there is none).
std::string_view PathText(const PathBuffer& path);
// Copies `text`; false, and the buffer unchanged, when it does not fit.
bool SetPath(PathBuffer& path, std::string_view text);
// Appends `text`; false, and the buffer unchanged, when it does not fit.
bool AppendPath(PathBuffer& path, std::string_view text);
inline void ClearPath(PathBuffer& path) {
  path.fill('\0');
}
inline bool PathEmpty(const PathBuffer& path) {
  return path[0] == '\0';
}
// The directory without its trailing backslashes or slashes: C:\ gives C:.
std::string_view WithoutTrailingSeparator(std::string_view directory);

using icons::ColourEntry;
constexpr std::size_t ColourCount = icons::ColourCount;

extern int16_t PalmtopMode;  // 1: palmtop icons (.ICN) are viewed; 0: Windows icons (.ICO)
extern int16_t ReverseVideo;
extern int16_t BlackBackground;
extern icons::ColourTable ColourTable;  // by Windows pixel value
extern PathBuffer CurrentDir;           // without a trailing backslash
extern PathBuffer CurrentIcon;          // path of the icon shown last
extern PathBuffer BrowseFile;           // next file of the browse; empty: no browse under way
extern platform::dos::FindRecord BrowseFind;

// Key-bar texts. MainKeys and BrowseKeys hold the Convert label at
// ConvertLabelAt, which ShowKeyBar rewrites for the present mode.
constexpr std::size_t KeyBarLength = 74;
constexpr std::size_t ConvertLabelAt = 52;
constexpr std::size_t ConvertLabelLength = 7;
using KeyBarText = std::array<char, KeyBarLength + 1>;
extern KeyBarText MainKeys;
extern KeyBarText BrowseKeys;
extern const std::string_view DialogKeys;
inline std::string_view KeyText(const KeyBarText& keys) {
  return {keys.data(), KeyBarLength};
}

// Menu numbers and the items the browser greys.
constexpr int FileMenu = 1;
constexpr int BrowseMenu = 2;
constexpr int QuitMenu = 3;
constexpr int HelpMenu = 4;
constexpr int MenuCount = 4;
constexpr int ConvertItem = 3;  // in the File menu
constexpr int NextItem = 2;     // in the Browse menu
constexpr int EndItem = 3;      // in the Browse menu

// Puts every variable above back to its value at program start.
void ResetBrowserState();

}  // namespace looksee
