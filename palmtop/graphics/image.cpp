// Get-image and put-image. An image is four little-endian words (ignored,
// ignored, width, height), then `height` rows of (width + 7) / 8 bytes, most
// significant bit leftmost, 1 = ink.

#include <algorithm>

#include "palmtop/graphics.h"
#include "palmtop/graphics/raster.h"

namespace palmtop {
namespace {

constexpr std::size_t HeaderBytes = 8;
constexpr int32_t MaxDimension = 0xFFFF;

uint16_t Word(std::span<const uint8_t> bytes, std::size_t at) {
  return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

void PutWord(std::span<uint8_t> bytes, std::size_t at, int32_t value) {
  bytes[at] = static_cast<uint8_t>(value & 0xFF);
  bytes[at + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

}  // namespace

// Reversed corners make that dimension 0: a header only. A width or height of
// 65536 (corners at both int16 extremes) is written as 65535; the row length
// is the same and the lost column is off the screen anyway.
void GfxGetImage(const Screen& screen, int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                 std::span<uint8_t> buffer) {
  if (buffer.size() < HeaderBytes) return;
  const int32_t w = std::clamp<int32_t>(int32_t{x2} - x1 + 1, 0, MaxDimension);
  const int32_t h = std::clamp<int32_t>(int32_t{y2} - y1 + 1, 0, MaxDimension);
  PutWord(buffer, 0, 1);
  PutWord(buffer, 2, 1);
  PutWord(buffer, 4, w);
  PutWord(buffer, 6, h);
  if (w == 0 || h == 0) return;
  const std::size_t rowBytes = static_cast<std::size_t>(w + 7) / 8;
  const auto lastMask = static_cast<uint8_t>(0xFFu << ((8 - w % 8) % 8));
  std::span<uint8_t> out = buffer.subspan(HeaderBytes);
  for (int32_t r = 0; r < h && !out.empty(); ++r) {
    const std::size_t n = std::min(rowBytes, out.size());
    const int32_t y = y1 + r;
    if (y < 0 || y >= ScreenHeight) {
      std::fill_n(out.begin(), n, uint8_t{0});
    } else {
      const std::span<const uint8_t> row(screen.pixels.data() + y * ScreenStride, ScreenStride);
      raster::Gather(row, x1, out.first(n));
      if (n == rowBytes) out[n - 1] = static_cast<uint8_t>(out[n - 1] & lastMask);
    }
    out = out.subspan(n);
  }
}

// A block shorter than its header claims draws what it holds: whole rows, then
// the leading columns of a last partial row.
void GfxPutImage(Screen& screen, uint8_t rule, int16_t x, int16_t y,
                 std::span<const uint8_t> image) {
  if (image.size() < HeaderBytes) return;
  const int32_t w = Word(image, 4);
  const int32_t h = Word(image, 6);
  if (w == 0 || h == 0) return;
  const std::size_t rowBytes = static_cast<std::size_t>(w + 7) / 8;
  std::span<const uint8_t> data = image.subspan(HeaderBytes);
  // The image's own colour: rule 0 copies it, other rules see its set bits
  // as source pixels in colour 1.
  const raster::Blit how =
      raster::Replaces(rule) ? raster::Blit::Copy : raster::BlitFor(raster::SourceOp(rule, 1));
  if (how == raster::Blit::Keep) return;
  // Rows above the screen are skipped without touching their bytes.
  int32_t r = 0;
  if (y < 0) {
    r = std::min<int32_t>(-int32_t{y}, h);
    data = data.subspan(std::min(data.size(), static_cast<std::size_t>(r) * rowBytes));
  }
  // Whole rows on the screen in one pass, then a partial last row if any.
  const int32_t visible = std::min<int32_t>(h, ScreenHeight - int32_t{y}) - r;
  if (visible <= 0) return;
  const auto whole = static_cast<int32_t>(
      std::min<std::size_t>(static_cast<std::size_t>(visible), data.size() / rowBytes));
  raster::BlitRows(screen.pixels, x, y + r, w, whole, data, rowBytes, how);
  data = data.subspan(static_cast<std::size_t>(whole) * rowBytes);
  if (whole < visible && !data.empty())
    raster::BlitRow(screen.pixels, y + r + whole, x, w, data.first(std::min(rowBytes, data.size())),
                    how);
}

}  // namespace palmtop
