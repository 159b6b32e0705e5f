#include "gallery/scan.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "gallery/state.h"
#include "kit/config/config.h"
#include "kit/graphics/memory.h"
#include "kit/graphics/start.h"
#include "platform/dos.h"

std::array<char*, IconSlots> IconList{};
int16_t IconCount = 0;
int16_t MaxIcons = 0;

namespace {

// Work buffers of the scan, terminator included.
constexpr std::size_t PathListCapacity = 512;
constexpr std::size_t PatternCapacity = 66;
constexpr std::size_t FoundPathCapacity = 256;
constexpr std::string_view IconWildcard = "*.ICN";

void FreeIconList() {
  for (int16_t i = 0; i < IconCount; ++i) {
    KitFree(IconList[static_cast<std::size_t>(i)]);
    IconList[static_cast<std::size_t>(i)] = nullptr;
  }
  IconCount = 0;
}

// "C:\ICONS" and "C:\ICONS\" both give "C:\ICONS\*.ICN"; empty when the
// pattern would not fit its buffer, and the directory is then skipped.
std::string IconPattern(std::string_view directory) {
  std::string pattern(directory);
  if (pattern.back() != '\\') pattern += '\\';
  pattern += IconWildcard;
  if (pattern.size() + 1 > PatternCapacity) return {};
  return pattern;
}

// CALC.ICN as Calc.icn: every letter after the first in small letters.
std::string DisplayName(const char* found) {
  std::string name(found);
  for (std::size_t i = 1; i < name.size(); ++i)
    if (name[i] >= 'A' && name[i] <= 'Z') name[i] = static_cast<char>(name[i] - 'A' + 'a');
  return name;
}

// Adds the icons one directory holds, in the order DOS gives them, until the
// list holds `limit`.
void ScanDirectory(std::string_view directory, int16_t limit) {
  namespace dos = platform::dos;
  const std::string pattern = IconPattern(directory);
  if (pattern.empty()) return;
  const std::string_view folder = std::string_view(pattern).substr(0, pattern.rfind('\\') + 1);
  dos::FindRecord found;
  for (int result = dos::FindFirst(pattern, 0, found); result == dos::ErrorNone;
       result = dos::FindNext(found)) {
    // Every later name would be skipped too, so the search can stop here.
    if (IconCount >= limit) break;
    if (found.name[0] == '.') continue;
    const std::string path = std::string(folder) + DisplayName(found.name.data());
    if (path.size() + 1 > FoundPathCapacity) continue;
    IconList[static_cast<std::size_t>(IconCount++)] = KitStrDup(path);
  }
}

}  // namespace

int16_t ConfiguredIconLimit() {
  const int32_t limit = ConfigLong("Settings", "MAXCONS", 0);
  return static_cast<int16_t>(std::clamp<int32_t>(limit, 0, IconSlots));
}

void ScanIcons() {
  FreeIconList();
  const char* iconPath = ConfigString("Settings", "IconPath", nullptr);
  if (iconPath == nullptr) AbortWithMessage("No IconPath under [Settings] in MOSAK.CFG", 1);
  // The palmtop's copy holds 511 characters; the rest of a longer value is cut.
  std::string_view paths(iconPath);
  paths = paths.substr(0, PathListCapacity - 1);
  const int16_t limit = MaxIcons < IconSlots ? MaxIcons : IconSlots;
  while (!paths.empty()) {
    const std::size_t end = paths.find(';');
    const std::string_view directory = paths.substr(0, end);
    if (!directory.empty()) ScanDirectory(directory, limit);
    if (end == std::string_view::npos) break;
    paths.remove_prefix(end + 1);
  }
  if (IconCount == 0) AbortWithMessage("No icons found", 1);
}

void ResetGalleryState() {
  FreeIconList();
  IconList = {};
  CursorIndex = 0;
  TopIndex = 0;
  MaxIcons = 0;
}

void RescanIcons() {
  ScanIcons();
  if (CursorIndex >= IconCount) CursorIndex = static_cast<int16_t>(IconCount - 1);
}
