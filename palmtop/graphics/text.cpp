// Text in the current font.

#include <algorithm>
#include <array>

#include "palmtop/fonts.h"
#include "palmtop/graphics.h"
#include "palmtop/graphics/raster.h"

namespace palmtop {
namespace {

// The widest font is 16 pixels: two bytes a row.
constexpr std::size_t MaxRowBytes = 2;

}  // namespace

// Each character takes the cell at x + i * width. Under rule 8 the whole cell
// is written (glyph in the colour, the rest in the other colour); under the
// other rules only the glyph's ink is drawn. Characters below 20h are blank
// cells.
void GfxWriteText(Screen& screen, int16_t x, int16_t y, std::span<const uint8_t> text) {
  const GraphicsState& st = screen.state;
  const Font* font = FindFont(st.font);
  if (font == nullptr) return;
  const bool cell = st.rule == 8;
  const raster::Op op = raster::SourceOp(st.rule, st.colour);
  if (!cell && op == raster::Op::Keep) return;
  const auto rowBytes = static_cast<std::size_t>(font->width + 7) / 8;
  if (font->width <= 0 || rowBytes > MaxRowBytes) return;
  const int32_t top = std::max<int32_t>(0, -int32_t{y});
  const int32_t bottom = std::min<int32_t>(font->height, ScreenHeight - int32_t{y});
  const raster::Blit how = !cell            ? raster::BlitFor(op)
                           : st.colour == 0 ? raster::Blit::CopyInverted
                                            : raster::Blit::Copy;
  const auto whole = static_cast<std::size_t>(std::max(bottom, 0)) * rowBytes;
  int32_t cx = x;
  for (const uint8_t ch : text) {
    if (ch == 0 || cx >= ScreenWidth) break;
    if (cx + font->width > 0) {
      const std::span<const uint8_t> glyph = Glyph(*font, ch);
      // A glyph with all its rows is laid in one go, as its rows are stored.
      if (glyph.size() >= whole) {
        if (bottom > top)
          raster::BlitRows(screen.pixels, cx, y + top, font->width, bottom - top,
                           glyph.subspan(static_cast<std::size_t>(top) * rowBytes), rowBytes, how);
      } else {
        for (int32_t r = top; r < bottom; ++r) {
          const std::size_t at = static_cast<std::size_t>(r) * rowBytes;
          const std::span<const uint8_t> bits =
              at < glyph.size() ? glyph.subspan(at, std::min(rowBytes, glyph.size() - at))
                                : std::span<const uint8_t>{};
          if (cell) {
            // The whole cell is written even where the glyph data falls short.
            std::array<uint8_t, MaxRowBytes> padded{};
            std::copy(bits.begin(), bits.end(), padded.begin());
            raster::BlitRow(screen.pixels, y + r, cx, font->width,
                            std::span<const uint8_t>(padded).first(rowBytes), how);
          } else {
            raster::BlitRow(screen.pixels, y + r, cx, font->width, bits, how);
          }
        }
      }
    }
    cx += font->width;
  }
}

}  // namespace palmtop
