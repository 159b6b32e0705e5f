#pragma once
// Row-level raster work shared by the drawing functions. Coordinates are
// 32-bit so that int16 arithmetic near the extremes cannot wrap; every
// function here clips to the screen, so callers may pass any coordinates.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "palmtop/screen.h"

namespace palmtop::raster {

// What a drawing operation does to the pixels under its source pixels.
enum class Op : uint8_t { Keep, Set, Clear, Invert };

// The effect of `rule` with colour `colour` (nonzero is ink) on source pixels.
// Rule 8 and unknown rules act as rule 0.
constexpr Op SourceOp(uint8_t rule, uint8_t colour) {
  const bool ink = colour != 0;
  switch (rule) {
    case 1:
      return ink ? Op::Keep : Op::Clear;
    case 2:
      return ink ? Op::Set : Op::Keep;
    case 3:
      return ink ? Op::Invert : Op::Keep;
    case 5:
      return Op::Clear;
    default:
      return ink ? Op::Set : Op::Clear;
  }
}

// Rule 0, 8 and unknown rules replace; put-image copies its pixels under them.
constexpr bool Replaces(uint8_t rule) {
  return rule != 1 && rule != 2 && rule != 3 && rule != 5;
}

// Applies `op` to the pixels of `dst` whose bits are set in `s`.
inline void Apply(uint8_t& dst, uint8_t s, Op op) {
  switch (op) {
    case Op::Keep:
      break;
    case Op::Set:
      dst = static_cast<uint8_t>(dst | s);
      break;
    case Op::Clear:
      dst = static_cast<uint8_t>(dst & ~s);
      break;
    case Op::Invert:
      dst = static_cast<uint8_t>(dst ^ s);
      break;
  }
}

inline bool OnScreen(int32_t x, int32_t y) {
  return x >= 0 && x < ScreenWidth && y >= 0 && y < ScreenHeight;
}

inline uint8_t* Row(Framebuffer& fb, int32_t y) {
  return fb.data() + static_cast<std::size_t>(y) * ScreenStride;
}

inline void Plot(Framebuffer& fb, int32_t x, int32_t y, Op op) {
  if (!OnScreen(x, y)) return;
  Apply(Row(fb, y)[x >> 3], static_cast<uint8_t>(0x80u >> (x & 7)), op);
}

// Bits of pixels [x0, x1) within the screen byte that starts at pixel 8 * b.
inline uint8_t SpanMask(int32_t b, int32_t x0, int32_t x1) {
  uint8_t mask = 0xFF;
  if (x0 > b * 8) mask = static_cast<uint8_t>(mask & (0xFFu >> (x0 - b * 8)));
  if (x1 < b * 8 + 8) mask = static_cast<uint8_t>(mask & (0xFFu << (b * 8 + 8 - x1)));
  return mask;
}

// Applies `op` to pixels [x0, x1] of row y where the screen-anchored
// `pattern` byte has bits set (0xFF for a solid span).
inline void Span(Framebuffer& fb, int32_t y, int32_t x0, int32_t x1, uint8_t pattern, Op op) {
  if (y < 0 || y >= ScreenHeight || op == Op::Keep) return;
  x0 = std::max<int32_t>(x0, 0);
  x1 = std::min<int32_t>(x1, ScreenWidth - 1) + 1;
  if (x0 >= x1) return;
  uint8_t* row = Row(fb, y);
  const int32_t b0 = x0 >> 3;
  const int32_t b1 = (x1 - 1) >> 3;
  Apply(row[b0], static_cast<uint8_t>(pattern & SpanMask(b0, x0, x1)), op);
  if (b1 == b0) return;
  // The bytes between the ends are whole: the op is chosen once for them.
  uint8_t* inner = row + b0 + 1;
  const auto count = static_cast<std::size_t>(b1 - b0 - 1);
  switch (op) {
    case Op::Set:
      for (std::size_t i = 0; i < count; ++i) inner[i] = static_cast<uint8_t>(inner[i] | pattern);
      break;
    case Op::Clear:
      for (std::size_t i = 0; i < count; ++i) inner[i] = static_cast<uint8_t>(inner[i] & ~pattern);
      break;
    case Op::Invert:
      for (std::size_t i = 0; i < count; ++i) inner[i] = static_cast<uint8_t>(inner[i] ^ pattern);
      break;
    case Op::Keep:
      break;
  }
  Apply(row[b1], static_cast<uint8_t>(pattern & SpanMask(b1, x0, x1)), op);
}

// Eight bits of the bit stream `src` (most significant bit first) from bit
// `pos` on; bits outside the stream read as 0.
inline uint8_t Fetch8(std::span<const uint8_t> src, int32_t pos) {
  const int32_t q = pos >> 3;
  const int32_t r = pos & 7;
  const int32_t size = static_cast<int32_t>(src.size());
  const unsigned hi = q >= 0 && q < size ? src[static_cast<std::size_t>(q)] : 0u;
  if (r == 0) return static_cast<uint8_t>(hi);
  const unsigned lo = q + 1 >= 0 && q + 1 < size ? src[static_cast<std::size_t>(q + 1)] : 0u;
  return static_cast<uint8_t>((hi << r) | (lo >> (8 - r)));
}

// out[i] = Fetch8(src, pos + 8 * i) for i < out.size().
void Gather(std::span<const uint8_t> src, int32_t pos, std::span<uint8_t> out);

// How a run of source bits meets the screen: an Op on the pixels under set
// bits, or a copy of every bit of the run (inverted for a cell in colour 0).
enum class Blit : uint8_t { Keep, Set, Clear, Invert, Copy, CopyInverted };

inline Blit BlitFor(Op op) {
  switch (op) {
    case Op::Set:
      return Blit::Set;
    case Op::Clear:
      return Blit::Clear;
    case Op::Invert:
      return Blit::Invert;
    case Op::Keep:
      break;
  }
  return Blit::Keep;
}

// Lays `rows` rows of source bits over the screen from row y: row k is the
// `stride` bytes of `src` from k * stride, and its bit i (most significant bit
// first) belongs to pixel x + i, for i < count. Reads only `src`, which must
// hold rows * stride bytes.
void BlitRows(Framebuffer& fb, int32_t x, int32_t y, int32_t count, int32_t rows,
              std::span<const uint8_t> src, std::size_t stride, Blit how);

inline void BlitRow(Framebuffer& fb, int32_t y, int32_t x, int32_t count,
                    std::span<const uint8_t> src, Blit how) {
  BlitRows(fb, x, y, count, 1, src, src.size(), how);
}

}  // namespace palmtop::raster
