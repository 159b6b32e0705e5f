/*
 * Draws framed windows over the screen and takes them away again by keeping a copy of what they
 * cover. ScrWindowOpen saves the rectangle into a slot and then calls ScrFrame; ScrWindowClose
 * puts the copy back and frees it. Overlapping windows must therefore be closed in the reverse
 * order of opening, or an old copy lands on a window still open. The title bar and key bar are
 * drawn directly, with nothing saved.
 */
#include "browser/screen/windows.h"

#include <memory>
#include <span>

#include "browser/screen/draw.h"
#include "platform/heap.h"
#include "platform/keyboard.h"
#include "platform/registers.h"

namespace looksee {

uint8_t LastKeyChar = 0;
uint8_t LastKeyScan = 0;

namespace {

struct HeapDeleter {
  void operator()(uint8_t* block) const { platform::HeapFree(block); }
};

// A slot owns its saved screen from a successful open to its close.
struct WindowSlot {
  // A non-null block is what marks the slot as open; the other fields count only while it is set.
  std::unique_ptr<uint8_t, HeapDeleter> block;
  std::size_t size = 0;
  int16_t x = 0;
  int16_t y = 0;
};

std::array<WindowSlot, WindowSlotCount> WindowSlots;

bool ValidSlot(int slot) {
  return slot >= 0 && slot < WindowSlotCount;
}

// Left edges of boxes 58 pixels wide: the step is 60, but 64 after the fourth and eighth, and the
// last box ends at 636.
constexpr std::array<int16_t, 10> KeyBoxX{31, 91, 151, 211, 275, 335, 395, 455, 519, 579};

}  // namespace

void ScrFrame(int style, int16_t x1, int16_t y1, int16_t x2, int16_t y2,
              std::optional<std::string_view> title) {
  auto at = [](int value) { return static_cast<int16_t>(value); };
  ScrSetFillMask(&HalfTone);
  ScrSetRule(RuleReplace);
  ScrSetColor(0);
  ScrSetLineType(LineSolid);
  // Both shadow strips are cleared for every style, but only styles other than 2 get the half-tone
  // over them. The body comes later.
  ScrBox(at(x2 + 1), at(y1 + 4), at(x2 + 6), at(y2 + 4), FillSolid);
  ScrBox(at(x1 + 5), at(y2 + 1), at(x2 + 6), at(y2 + 4), FillSolid);
  if (style != 2) {
    ScrSetColor(1);
    ScrBox(at(x2 + 1), at(y1 + 4), at(x2 + 6), at(y2 + 4), FillPattern);
    ScrBox(at(x1 + 5), at(y2 + 1), at(x2 + 6), at(y2 + 4), FillPattern);
  }
  ScrSetColor(0);
  ScrBox(x1, y1, x2, y2, FillSolid);
  ScrSetColor(1);
  ScrBox(x1, y1, x2, y2, FillOutline);
  if (style == 1) ScrBox(at(x1 + 1), at(y1 + 1), at(x2 - 1), at(y2 - 1), FillOutline);
  if (style == 2) {
    // With the outline at offset 0 these make a solid border 13 pixels thick.
    for (int i = 1; i <= 12; ++i)
      ScrBox(at(x1 + i), at(y1 + i), at(x2 - i), at(y2 - i), FillOutline);
  }
  if (!title) return;
  int n = static_cast<int>(title->size());
  if (style == 0) {
    ScrSelectFont(Font8x8);
    // Half the unused 8-pixel cells go to the left: from x1 = 100 to x2 = 260 there are 20 cells,
    // so a title of 10 starts at 100 + 4 * 10 = 140.
    ScrWriteText(at(x1 + 4 * ((x2 - x1) / 8 - n)), at(y1 + 2), *title);
    ScrXorBox(at(x1 + 1), at(y1 + 1), at(x2 - 1), at(y1 + 10));
  } else {
    ScrSelectFont(Font10x11);
    // The thick border has already filled this strip, so it is inverted to empty first; the second
    // inversion below then gives light text on dark, as in the other styles.
    if (style == 2) ScrXorBox(at(x1 + 2), at(y1 + 2), at(x2 - 2), at(y1 + 12));
    ScrWriteText(at(x1 + 5 * ((x2 - x1) / 10 - n)), at(y1 + 2), *title);
    ScrXorBox(at(x1 + 2), at(y1 + 2), at(x2 - 2), at(y1 + 12));
  }
  ScrSelectFont(Font10x11);
}

int ScrWindowOpen(int slot, int style, int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                  std::optional<std::string_view> title) {
  if (!ValidSlot(slot) || WindowSlots[static_cast<std::size_t>(slot)].block) return 1;
  // The image size of the rectangle with its shadow, and 2 bytes to spare.
  auto rowBytes = static_cast<uint16_t>(static_cast<uint16_t>(x2 - x1 + 14) / 8);
  // For x2 - x1 = 160 and y2 - y1 = 80 a row is 174 / 8 = 21 bytes, enough for 167 pixels, and the
  // size is 21 * 87 + 10 = 1837.
  std::size_t size =
      static_cast<std::size_t>(rowBytes) * static_cast<std::size_t>(y2 - y1 + 7) + 10;
  auto* raw = static_cast<uint8_t*>(platform::HeapAlloc(size));
  if (raw == nullptr) return 1;
  WindowSlot& s = WindowSlots[static_cast<std::size_t>(slot)];
  s.block.reset(raw);
  s.size = size;
  s.x = x1;
  s.y = y1;
  // The copy must be taken before the frame is drawn, or closing would bring the frame back.
  ScrGetImage(x1, y1, static_cast<int16_t>(x2 + 6), static_cast<int16_t>(y2 + 6), {raw, size});
  ScrFrame(style, x1, y1, x2, y2, title);
  return 0;
}

void ScrWindowClose(int slot) {
  if (!ScrWindowIsOpen(slot)) return;
  WindowSlot& s = WindowSlots[static_cast<std::size_t>(slot)];
  // The image is read from the block, so the block is freed only afterwards.
  ScrPutImage(s.x, s.y, RuleReplace, {s.block.get(), s.size});
  s.block.reset();
  s.size = 0;
}

bool ScrWindowIsOpen(int slot) {
  return ValidSlot(slot) && WindowSlots[static_cast<std::size_t>(slot)].block != nullptr;
}

void ScrTitleBar(std::string_view text) {
  ScrSetRule(RuleCell);
  ScrSetColor(1);
  ScrSelectFont(Font8x8);
  ScrWriteText(0, 1, text);
  ScrXorBox(0, 0, 639, 9);
  ScrSetRule(RuleReplace);
  ScrBox(0, 0, 639, 9, FillOutline);
  ScrSelectFont(Font10x11);
}

void ScrKeyBar(std::string_view text) {
  ScrSelectFont(Font8x8);
  ScrSetColor(1);
  ScrSetRule(RuleReplace);
  for (int16_t x : KeyBoxX) ScrBox(x, 190, static_cast<int16_t>(x + 57), 199, FillSolid);
  ScrSetRule(RuleXor);
  // One string labels all ten boxes, and XOR makes the letters show dark-for-light on the filled
  // ones. Character 52, for instance, falls at 39 + 52 * 8 = 455, the left edge of the eighth box.
  ScrWriteText(39, 191, text);
  ScrSelectFont(Font10x11);
}

uint16_t ScrGetKey() {
  platform::Registers r;
  r.ax = platform::Word(platform::KeyboardRead, 0);
  uint16_t key = platform::Interrupt(platform::KeyboardInterrupt, r);
  ScrReapply();
  LastKeyChar = platform::Low(key);
  LastKeyScan = platform::High(key);
  return key;
}

bool ScrKeyWaiting() {
  // The BIOS sets the zero flag when no key waits, hence the test for a clear flag.
  return (platform::KeyCheckStub(platform::Word(platform::KeyboardCheck, 0)) &
          platform::ZeroFlag) == 0;
}

}  // namespace looksee
