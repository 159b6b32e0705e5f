// Any text as the gallery's IconPath (and two bytes as MAXCONS) over a drive
// with icons in several directories: the scan answers, lists at least the
// icon of the always-present last directory, keeps to its limit and its
// slots, and every listed path names an icon file that DOS opens, with the
// name part in the gallery's spelling (first character as found, the rest
// without capitals).

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "fuzz/fuzz_session.h"
#include "gallery/scan.h"
#include "gallery/state.h"
#include "kit/config/config.h"
#include "kit/graphics/memory.h"
#include "platform/dos.h"
#include "platform/heap.h"

namespace {

void MakeDrive(fuzzing::FuzzSession& palmtop) {
  static bool made = false;
  if (made) return;
  made = true;
  const uint8_t icon[4] = {1, 0, 1, 0};
  for (const char* name : {"ICONS/CALC.ICN", "ICONS/BELL.ICN", "ICONS/.HIDE.ICN", "ICONS/NOTE.TXT",
                           "ICONS/TOOLS/GEAR.ICN", "ICONS/TOOLS/SAW.ICN", "MY ICONS/A B.ICN",
                           "A.B/X.ICN", "X/Y/Z/DEEP.ICN", "LAST/ONE.ICN"})
    palmtop.Write(name, icon);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzzing::FuzzSession& palmtop = fuzzing::Session();
  MakeDrive(palmtop);
  if (size < 2) return 0;
  const std::size_t heapBefore = platform::HeapInUse();

  const auto limit = static_cast<int16_t>(data[0] | data[1] << 8);
  MaxIcons = limit > 0 ? limit : 1;
  std::string value(reinterpret_cast<const char*>(data + 2), size - 2);
  value.resize(std::strlen(value.c_str()));  // a configuration value ends at a NUL
  // The last directory's icon counts only when the value fits the scan's
  // 511-character copy.
  const bool lastCounts = value.size() + 8 <= 511;
  value += ";C:\\LAST";
  AddConfigEntry(KitStrDup("Settings"), KitStrDup("IconPath"), KitStrDup(value), 1);

  if (lastCounts) {
    ScanIcons();
    const int16_t most = MaxIcons < IconSlots ? MaxIcons : IconSlots;
    if (IconCount < 1 || IconCount > most) std::abort();
    for (int16_t i = 0; i < IconCount; ++i) {
      const char* path = IconList[static_cast<std::size_t>(i)];
      if (path == nullptr || std::strlen(path) >= 256) std::abort();
      const std::string_view p(path);
      const std::string_view name = p.substr(p.rfind('\\') + 1);
      if (name.empty() || name.front() == '.') std::abort();
      for (char c : name.substr(1))
        if (c >= 'A' && c <= 'Z') std::abort();
      const platform::dos::Handle file = platform::dos::Open(p, platform::dos::Access::Read);
      if (file == platform::dos::InvalidHandle) std::abort();
      platform::dos::Close(file);
    }
    for (int16_t i = 0; i < IconCount; ++i) {
      KitFree(IconList[static_cast<std::size_t>(i)]);
      IconList[static_cast<std::size_t>(i)] = nullptr;
    }
    IconCount = 0;
  }
  FreeConfig();
  if (platform::HeapInUse() != heapBefore) std::abort();
  return 0;
}
