// Row blits: the work of put-image, text and get-image.

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "palmtop/graphics/raster.h"

namespace palmtop::raster {
namespace {

template <Blit How>
void Combine(uint8_t& dst, uint8_t bits, uint8_t mask) {
  if constexpr (How == Blit::Set) {
    dst = static_cast<uint8_t>(dst | (bits & mask));
  } else if constexpr (How == Blit::Clear) {
    dst = static_cast<uint8_t>(dst & ~(bits & mask));
  } else if constexpr (How == Blit::Invert) {
    dst = static_cast<uint8_t>(dst ^ (bits & mask));
  } else if constexpr (How == Blit::Copy) {
    dst = static_cast<uint8_t>((dst & ~mask) | (bits & mask));
  } else if constexpr (How == Blit::CopyInverted) {
    dst = static_cast<uint8_t>((dst & ~mask) | (~bits & mask));
  }
}

// The screen bytes a run of `count` pixels from x covers, and where each one
// finds its source bits; the same for every row of an image.
struct RunPlan {
  int32_t b0 = 0;     // first screen byte
  int32_t x1 = 0;     // the pixel after the run's last on the screen
  int32_t n = 0;      // screen bytes, 0 when the run misses the screen
  uint8_t first = 0;  // masks of the first and last byte
  uint8_t last = 0;
  int32_t pos = 0;     // source bit of screen byte b0's first pixel
  int32_t shift = 0;   // pos & 7
  int32_t inner0 = 0;  // bytes [inner0, inner1) are whole and read in range
  int32_t inner1 = 0;
};

RunPlan PlanRun(int32_t x, int32_t count, int32_t rowBytes) {
  RunPlan p;
  count = std::min<int32_t>(count, rowBytes * 8);
  const int32_t x0 = std::max<int32_t>(x, 0);
  const int32_t x1 = std::min<int32_t>(x + count, ScreenWidth);
  if (count <= 0 || x0 >= x1) return p;
  p.b0 = x0 >> 3;
  p.x1 = x1;
  const int32_t b1 = (x1 - 1) >> 3;
  p.n = b1 - p.b0 + 1;
  p.first = SpanMask(p.b0, x0, x1);
  p.last = SpanMask(b1, x0, x1);
  p.pos = p.b0 * 8 - x;
  p.shift = p.pos & 7;
  const int32_t q0 = p.pos >> 3;
  p.inner0 = std::clamp<int32_t>(-q0, 1, std::max(p.n - 1, 1));
  p.inner1 = std::clamp<int32_t>(rowBytes - (p.shift == 0 ? 0 : 1) - q0, p.inner0,
                                 std::max(p.n - 1, p.inner0));
  return p;
}

// Whole screen bytes from source bytes that are all in range. The screen and
// an image block never overlap; saying so lets the loops run without
// reloading after every byte store.
template <Blit How>
void Inner(uint8_t* __restrict__ dst, const uint8_t* __restrict__ s, int32_t n, int32_t r) {
  if (r == 0) {
    if constexpr (How == Blit::Copy) {
      std::copy(s, s + n, dst);
    } else {
      for (int32_t i = 0; i < n; ++i) Combine<How>(dst[i], s[i], 0xFF);
    }
  } else {
    for (int32_t i = 0; i < n; ++i)
      Combine<How>(dst[i], static_cast<uint8_t>((s[i] << r) | (s[i + 1] >> (8 - r))), 0xFF);
  }
}

template <Blit How>
uint64_t Combine64(uint64_t dst, uint64_t bits, uint64_t mask) {
  if constexpr (How == Blit::Set) return dst | (bits & mask);
  if constexpr (How == Blit::Clear) return dst & ~(bits & mask);
  if constexpr (How == Blit::Invert) return dst ^ (bits & mask);
  if constexpr (How == Blit::Copy) return (dst & ~mask) | (bits & mask);
  if constexpr (How == Blit::CopyInverted) return (dst & ~mask) | (~bits & mask);
  return dst;
}

// Eight bytes as one word, the first byte most significant.
uint64_t Load64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, sizeof v);
  if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
  return v;
}

void Store64(uint8_t* p, uint64_t v) {
  if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
  std::memcpy(p, &v, sizeof v);
}

template <Blit How>
void BlitPlanned(Framebuffer& fb, const RunPlan& plan, int32_t x, int32_t y, int32_t rows,
                 std::span<const uint8_t> src, std::size_t stride) {
  const RunPlan p = plan;
  const int32_t q0 = p.pos >> 3;
  const int32_t head = std::min(p.inner0, p.n);
  // A run that starts on the screen and whose row has 8 bytes from its first
  // is done as one word a row: an icon row, a glyph row.
  const int32_t offset = x & 7;
  const int32_t visible = p.x1 - x;
  const bool narrow = x >= 0 && offset + visible <= 64 && p.b0 + 8 <= ScreenStride;
  const uint64_t mask =
      narrow ? (~uint64_t{0} >> offset) &
                   (offset + visible == 64 ? ~uint64_t{0} : ~(~uint64_t{0} >> (offset + visible)))
             : 0;
  for (int32_t k = 0; k < rows; ++k, ++y) {
    if (y < 0 || y >= ScreenHeight) continue;
    const std::size_t at = static_cast<std::size_t>(k) * stride;
    uint8_t* dst = Row(fb, y) + p.b0;
    if (narrow) {
      uint64_t bits;
      if (at + 8 <= src.size()) {
        bits = Load64(src.data() + at);
      } else {
        std::array<uint8_t, 8> tail{};
        std::copy_n(src.data() + at, std::min<std::size_t>(stride, 8), tail.begin());
        bits = Load64(tail.data());
      }
      Store64(dst, Combine64<How>(Load64(dst), bits >> offset, mask));
      continue;
    }
    const std::span<const uint8_t> line = src.subspan(at, stride);
    auto edge = [&](int32_t i) {
      uint8_t m = 0xFF;
      if (i == 0) m = p.first;
      if (i == p.n - 1) m = static_cast<uint8_t>(m & p.last);
      Combine<How>(dst[i], Fetch8(line, p.pos + 8 * i), m);
    };
    for (int32_t i = 0; i < head; ++i) edge(i);
    if (p.inner1 > head)
      Inner<How>(dst + head, line.data() + (q0 + head), p.inner1 - head, p.shift);
    for (int32_t i = std::max(head, p.inner1); i < p.n; ++i) edge(i);
  }
}

}  // namespace

// Only the ends are bounds-checked.
void Gather(std::span<const uint8_t> src, int32_t pos, std::span<uint8_t> out) {
  const int32_t n = static_cast<int32_t>(out.size());
  const int32_t q0 = pos >> 3;
  const int32_t r = pos & 7;
  const int32_t size = static_cast<int32_t>(src.size());
  // Bytes i in [lo, hi) read src[q0 + i] (and src[q0 + i + 1] when shifted) in range.
  const int32_t lo = std::clamp<int32_t>(-q0, 0, n);
  const int32_t hi = std::clamp<int32_t>(size - (r == 0 ? 0 : 1) - q0, lo, n);
  for (int32_t i = 0; i < lo; ++i) out[static_cast<std::size_t>(i)] = Fetch8(src, pos + 8 * i);
  uint8_t* o = out.data();
  const uint8_t* s = src.data() + (q0 + lo);
  if (r == 0) {
    std::copy(s, s + (hi - lo), o + lo);
  } else {
    for (int32_t i = lo; i < hi; ++i, ++s)
      o[i] = static_cast<uint8_t>((s[0] << r) | (s[1] >> (8 - r)));
  }
  for (int32_t i = hi; i < n; ++i) out[static_cast<std::size_t>(i)] = Fetch8(src, pos + 8 * i);
}

void BlitRows(Framebuffer& fb, int32_t x, int32_t y, int32_t count, int32_t rows,
              std::span<const uint8_t> src, std::size_t stride, Blit how) {
  const RunPlan p = PlanRun(x, count, static_cast<int32_t>(stride));
  if (p.n == 0 || rows <= 0) return;
  switch (how) {
    case Blit::Set:
      return BlitPlanned<Blit::Set>(fb, p, x, y, rows, src, stride);
    case Blit::Clear:
      return BlitPlanned<Blit::Clear>(fb, p, x, y, rows, src, stride);
    case Blit::Invert:
      return BlitPlanned<Blit::Invert>(fb, p, x, y, rows, src, stride);
    case Blit::Copy:
      return BlitPlanned<Blit::Copy>(fb, p, x, y, rows, src, stride);
    case Blit::CopyInverted:
      return BlitPlanned<Blit::CopyInverted>(fb, p, x, y, rows, src, stride);
    case Blit::Keep:
      return;
  }
}

}  // namespace palmtop::raster
