// Pixels, lines and boxes.

#include <cstdlib>
#include <utility>

#include "palmtop/graphics.h"
#include "palmtop/graphics/raster.h"

namespace palmtop {
namespace {

using raster::Op;

Op CurrentOp(const GraphicsState& state) {
  return raster::SourceOp(state.rule, state.colour);
}

// Bit k of a line type belongs to the k-th pixel along the line, from bit 15.
bool LineBit(uint16_t lineType, int32_t k) {
  return (lineType >> (15 - (k & 15))) & 1;
}

// Clockwise from the top-left corner, each pixel once: top left to right,
// right side down, bottom right to left, left side up. k counts pixels along
// the outline for the line type.
void OutlineBox(Framebuffer& fb, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint16_t lineType,
                Op op) {
  const int32_t w = x2 - x1;
  const int32_t h = y2 - y1;
  auto plot = [&](int32_t x, int32_t y, int32_t k) {
    if (LineBit(lineType, k)) raster::Plot(fb, x, y, op);
  };
  // Only the on-screen part of each side is walked; k is computed, not counted.
  const int32_t left = std::max<int32_t>(x1, 0);
  const int32_t top = std::max<int32_t>(y1 + 1, 0);
  if (y1 >= 0 && y1 < ScreenHeight)
    for (int32_t x = left; x <= std::min<int32_t>(x2, ScreenWidth - 1); ++x) plot(x, y1, x - x1);
  if (x2 >= 0 && x2 < ScreenWidth)
    for (int32_t y = top; y <= std::min<int32_t>(y2, ScreenHeight - 1); ++y)
      plot(x2, y, w + (y - y1));
  if (h > 0 && y2 >= 0 && y2 < ScreenHeight)
    for (int32_t x = std::min<int32_t>(x2 - 1, ScreenWidth - 1); x >= left; --x)
      plot(x, y2, w + h + (x2 - x));
  if (w > 0 && x1 >= 0 && x1 < ScreenWidth)
    for (int32_t y = std::min<int32_t>(y2 - 1, ScreenHeight - 1); y >= top; --y)
      plot(x1, y, 2 * w + h + (y2 - y));
}

}  // namespace

void GfxPlot(Screen& screen, int16_t x, int16_t y) {
  raster::Plot(screen.pixels, x, y, CurrentOp(screen.state));
}

void GfxLine(Screen& screen, int16_t x2, int16_t y2) {
  GraphicsState& st = screen.state;
  int32_t x = st.x;
  int32_t y = st.y;
  const int32_t ex = x2;
  const int32_t ey = y2;
  st.x = x2;
  st.y = y2;
  const Op op = CurrentOp(st);
  if (op == Op::Keep || st.lineType == 0) return;
  // A line whose bounding box misses the screen draws nothing.
  if (std::max(x, ex) < 0 || std::min(x, ex) >= ScreenWidth || std::max(y, ey) < 0 ||
      std::min(y, ey) >= ScreenHeight)
    return;
  const int32_t dx = std::abs(ex - x);
  const int32_t dy = -std::abs(ey - y);
  const int32_t sx = x < ex ? 1 : -1;
  const int32_t sy = y < ey ? 1 : -1;
  int32_t err = dx + dy;
  for (int32_t k = 0;; ++k) {
    if (LineBit(st.lineType, k)) raster::Plot(screen.pixels, x, y, op);
    if (x == ex && y == ey) break;
    const int32_t e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
}

void GfxBox(Screen& screen, int16_t x2, int16_t y2, uint8_t fill) {
  const GraphicsState& st = screen.state;
  int32_t x1 = st.x;
  int32_t y1 = st.y;
  int32_t xb = x2;
  int32_t yb = y2;
  if (x1 > xb) std::swap(x1, xb);
  if (y1 > yb) std::swap(y1, yb);
  const Op op = CurrentOp(st);
  if (op == Op::Keep) return;
  if (fill == 0) {
    OutlineBox(screen.pixels, x1, y1, xb, yb, st.lineType, op);
    return;
  }
  // Fill 1 is solid; 2 and any other fill use the pattern.
  const int32_t top = std::max<int32_t>(y1, 0);
  const int32_t bottom = std::min<int32_t>(yb, ScreenHeight - 1);
  for (int32_t y = top; y <= bottom; ++y) {
    const uint8_t bits =
        fill == 1 ? uint8_t{0xFF} : st.fillPattern[static_cast<std::size_t>(y & 7)];
    raster::Span(screen.pixels, y, x1, xb, bits, op);
  }
}

}  // namespace palmtop
