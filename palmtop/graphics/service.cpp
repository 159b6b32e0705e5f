// Service state, modes, font addresses and the composed screen.

#include <algorithm>
#include <array>

#include "palmtop/fonts.h"
#include "palmtop/graphics.h"
#include "palmtop/graphics/raster.h"

namespace palmtop {
namespace {

// Where the resident service keeps its fonts. The callers only hand these
// addresses back to function 11h; the gallery's presence test needs the
// offset of font 0A0Bh to be 0008h.
constexpr uint16_t FontSegment = 0xC5F0;
struct FontAddress {
  uint16_t id;
  uint16_t offset;
};
constexpr std::array<FontAddress, 3> FontAddresses{{
    {0x0808, 0x0000},
    {0x0A0B, 0x0008},
    {0x100C, 0x0010},
}};

constexpr int CursorWidth = 2;
constexpr int CursorHeight = 11;
constexpr int CursorOffset = 2;

}  // namespace

// Other modes are not the service's: they change nothing.
void GfxSetMode(Screen& screen, uint8_t mode) {
  if (mode == ModeGraphics) {
    screen.pixels.fill(0);
    screen.state.mode = mode;
  } else if (mode == ModeText) {
    screen.state.mode = mode;
  }
}

void GfxSetFillPattern(Screen& screen, std::span<const uint8_t> pattern) {
  screen.state.fillPattern.fill(0);
  std::copy_n(pattern.begin(), std::min(pattern.size(), screen.state.fillPattern.size()),
              screen.state.fillPattern.begin());
}

void GfxMoveTo(Screen& screen, int16_t x, int16_t y) {
  screen.state.x = x;
  screen.state.y = y;
}

void GfxSetColour(Screen& screen, uint8_t colour) {
  screen.state.colour = colour;
}

void GfxSetRule(Screen& screen, uint8_t rule) {
  screen.state.rule = rule;
}

void GfxSetLineType(Screen& screen, uint16_t lineType) {
  screen.state.lineType = lineType;
}

uint32_t GfxFontAddress(uint16_t fontId) {
  for (const FontAddress& f : FontAddresses)
    if (f.id == fontId) return (uint32_t{FontSegment} << 16) | f.offset;
  return 0;
}

void GfxSelectFont(Screen& screen, uint16_t segment, uint16_t offset) {
  if (segment != FontSegment) return;
  for (const FontAddress& f : FontAddresses)
    if (f.offset == offset) screen.state.font = f.id;
}

Framebuffer ComposeScreen(const Screen& screen) {
  Framebuffer fb = screen.pixels;
  if (!screen.cursor.shown) return fb;
  const int32_t x = int32_t{screen.cursor.x} + CursorOffset;
  for (int32_t y = screen.cursor.y; y < int32_t{screen.cursor.y} + CursorHeight; ++y)
    raster::Span(fb, y, x, x + CursorWidth - 1, 0xFF, raster::Op::Invert);
  return fb;
}

}  // namespace palmtop
