/*
 * Defines the browser's global variables with their starting values, and the helpers that keep
 * text in the fixed path buffers. The setters check the length before they write, so a refused
 * text leaves the buffer as it was and a stored one ends in a terminator. Callers must look at the
 * result, as nothing else tells of a refusal.
 */
#include "browser/state.h"

#include <algorithm>
#include <cstring>

namespace looksee {

namespace {

constexpr std::string_view InitialMainKeys =
    " Help   File    Dir   Browse                        Convert Colours  Quit ";
constexpr std::string_view InitialBrowseKeys =
    " Help   File    Dir   Start    Next    End          Convert Colours  Quit ";
// MakeKeys copies without a bounds check and KeyText returns exactly KeyBarLength characters, so
// both texts must have that length.
static_assert(InitialMainKeys.size() == KeyBarLength);
static_assert(InitialBrowseKeys.size() == KeyBarLength);

KeyBarText MakeKeys(std::string_view text) {
  KeyBarText keys{};
  std::copy(text.begin(), text.end(), keys.begin());
  return keys;
}

}  // namespace

int16_t PalmtopMode = 1;
int16_t ReverseVideo = 0;
int16_t BlackBackground = 0;
icons::ColourTable ColourTable = icons::InitialColourTable();
PathBuffer CurrentDir{};
PathBuffer CurrentIcon{};
PathBuffer BrowseFile{};
platform::dos::FindRecord BrowseFind;
KeyBarText MainKeys = MakeKeys(InitialMainKeys);
KeyBarText BrowseKeys = MakeKeys(InitialBrowseKeys);
const std::string_view DialogKeys =
    "                                                             Cancel   OK                  ";

std::string_view PathText(const PathBuffer& path) {
  return {path.data(), strnlen(path.data(), path.size())};
}

bool SetPath(PathBuffer& path, std::string_view text) {
  if (text.size() > PathMaxLength) return false;
  // Wipes the buffer before copying, so `text` must not be a view into `path` itself.
  path.fill('\0');
  std::copy(text.begin(), text.end(), path.begin());
  return true;
}

bool AppendPath(PathBuffer& path, std::string_view text) {
  std::size_t length = PathText(path).size();
  // With 40 characters present, 11 more fit and put the terminator at index 51, the last one; 12
  // are refused.
  if (length + text.size() > PathMaxLength) return false;
  std::copy(text.begin(), text.end(), path.begin() + static_cast<std::ptrdiff_t>(length));
  path[length + text.size()] = '\0';
  return true;
}

std::string_view WithoutTrailingSeparator(std::string_view directory) {
  // A text of separators alone ends up empty.
  while (!directory.empty() && (directory.back() == '\\' || directory.back() == '/'))
    directory.remove_suffix(1);
  return directory;
}

// Repeats the initial values of the definitions above, so a change to one must be made in both
// places.
void ResetBrowserState() {
  PalmtopMode = 1;
  ReverseVideo = 0;
  BlackBackground = 0;
  ColourTable = icons::InitialColourTable();
  ClearPath(CurrentDir);
  ClearPath(CurrentIcon);
  ClearPath(BrowseFile);
  BrowseFind = {};
  MainKeys = MakeKeys(InitialMainKeys);
  BrowseKeys = MakeKeys(InitialBrowseKeys);
}

}  // namespace looksee
