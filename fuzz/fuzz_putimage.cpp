// Any bytes as a palmtop icon file in the gallery: the grid loads the file
// whole and puts it on the screen as it stands, whatever its header claims,
// in a cell of the grid; the same bytes are then put under every rule at
// places across and beyond the screen's edges. The service must read nothing
// past the block (ASan watches: the block is exactly the file's size) and
// leave the session around the screen as it was.

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "fuzz/fuzz_session.h"
#include "gallery/grid.h"
#include "gallery/state.h"
#include "kit/graphics/graphics.h"
#include "kit/graphics/memory.h"
#include "kit/graphics/start.h"
#include "platform/heap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzzing::FuzzSession& palmtop = fuzzing::Session();
  static const bool started = KitStart(1) == 1;
  if (!started) std::abort();
  const std::size_t heapBefore = platform::HeapInUse();
  palmtop::Session& session = palmtop.session();
  const auto drives = session.drives;
  const palmtop::Keyboard keyboard = session.keyboard;
  palmtop.Write("ICONS/FUZZ.ICN", {data, size});

  // The file in a cell chosen by its size, as the grid draws it.
  IconList[0] = KitStrDup("C:\\ICONS\\FUZZ.ICN");
  IconCount = 1;
  TopIndex = static_cast<int16_t>(-static_cast<int>(size % GridCells));
  DrawCell(0);
  KitFree(IconList[0]);
  IconList[0] = nullptr;
  IconCount = 0;
  TopIndex = 0;

  const std::vector<uint8_t> block(data, data + size);
  constexpr std::array<std::array<int16_t, 2>, 6> places = {
      {{0, 0}, {-40, -30}, {620, 190}, {300, 100}, {-32768, 32767}, {639, -5}}};
  constexpr std::array<uint16_t, 6> rules = {RuleReplace, RuleAnd,   RuleOr,
                                             RuleInvert,  RuleClear, RuleCell};
  const std::size_t pick = size == 0 ? 0 : data[size - 1];
  for (std::size_t k = 0; k < 3; ++k) {
    const auto& at = places[(pick + k) % places.size()];
    GrSetColor(static_cast<uint16_t>((pick >> k) & 1));
    GrPutImage(at[0], at[1], rules[(pick / 6 + k) % rules.size()], block);
  }
  if (platform::HeapInUse() != heapBefore) std::abort();
  if (session.drives != drives || !session.resident) std::abort();
  if (std::memcmp(&session.keyboard, &keyboard, sizeof keyboard) != 0) std::abort();
  return 0;
}
