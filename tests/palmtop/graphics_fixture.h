#pragma once
// Shared by the renderer tests: a screen on the heap (so that a stray write
// before the framebuffer meets the sanitizer, and one after it shows in the
// service state), noise to draw over, and a per-pixel model of the rules.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <sstream>
#include <vector>

#include "palmtop/graphics.h"
#include "palmtop/screen.h"

namespace gfxtest {

using palmtop::Framebuffer;
using palmtop::Screen;
using palmtop::ScreenHeight;
using palmtop::ScreenWidth;

inline bool Get(const Framebuffer& fb, int x, int y) {
  return palmtop::PixelAt(fb, x, y);
}

inline void Put(Framebuffer& fb, int x, int y, bool ink) {
  uint8_t& byte = fb[static_cast<std::size_t>(y * palmtop::ScreenStride + x / 8)];
  const auto bit = static_cast<uint8_t>(0x80 >> (x % 8));
  byte = static_cast<uint8_t>(ink ? byte | bit : byte & ~bit);
}

inline bool OnScreen(long x, long y) {
  return x >= 0 && x < ScreenWidth && y >= 0 && y < ScreenHeight;
}

inline void Noise(Framebuffer& fb, uint32_t seed = 12345) {
  for (uint8_t& b : fb) {
    seed = seed * 1664525u + 1013904223u;
    b = static_cast<uint8_t>(seed >> 24);
  }
}

inline testing::AssertionResult SameScreen(const Framebuffer& got, const Framebuffer& want) {
  std::ostringstream out;
  int bad = 0;
  for (int y = 0; y < ScreenHeight; ++y)
    for (int x = 0; x < ScreenWidth; ++x)
      if (Get(got, x, y) != Get(want, x, y) && ++bad <= 8)
        out << " (" << x << "," << y << ") is " << Get(got, x, y);
  if (bad == 0) return testing::AssertionSuccess();
  return testing::AssertionFailure() << bad << " pixels differ:" << out.str();
}

// What a source pixel leaves over a pixel that was 0 or 1.
struct RuleRow {
  uint8_t rule;
  uint8_t colour;
  bool from0;
  bool from1;
};
// clang-format off
inline constexpr RuleRow Rules[] = {
    {0, 0, 0, 0}, {0, 1, 1, 1},   // replace
    {1, 0, 0, 0}, {1, 1, 0, 1},   // AND
    {2, 0, 0, 1}, {2, 1, 1, 1},   // OR
    {3, 0, 0, 1}, {3, 1, 1, 0},   // XOR
    {5, 0, 0, 0}, {5, 1, 0, 0},   // clear
    {8, 0, 0, 0}, {8, 1, 1, 1},   // cell: other drawing acts as replace
    {4, 0, 0, 0}, {4, 1, 1, 1},   // unknown: as replace
    {200, 1, 1, 1},
};
// clang-format on

inline bool Ruled(const RuleRow& row, bool pixel) {
  return pixel ? row.from1 : row.from0;
}

using SourcePixels = std::function<bool(int x, int y)>;

// `before` with every source pixel run through the rule row.
inline Framebuffer Expect(const Framebuffer& before, const SourcePixels& s, const RuleRow& row) {
  Framebuffer fb = before;
  for (int y = 0; y < ScreenHeight; ++y)
    for (int x = 0; x < ScreenWidth; ++x)
      if (s(x, y)) Put(fb, x, y, Ruled(row, Get(before, x, y)));
  return fb;
}

// Pixels of the outline of (x1, y1)-(x2, y2), ordered corners, clockwise from
// the top-left corner, each once.
inline std::vector<std::pair<long, long>> Outline(long x1, long y1, long x2, long y2) {
  std::vector<std::pair<long, long>> p;
  for (long x = x1; x <= x2; ++x) p.emplace_back(x, y1);
  for (long y = y1 + 1; y <= y2; ++y) p.emplace_back(x2, y);
  if (y2 > y1)
    for (long x = x2 - 1; x >= x1; --x) p.emplace_back(x, y2);
  if (x2 > x1)
    for (long y = y2 - 1; y > y1; --y) p.emplace_back(x1, y);
  return p;
}

// A screen with noise on it, kept on the heap; Check() asserts that drawing
// left the service state and the cursor alone.
struct Canvas {
  std::unique_ptr<Screen> screen = std::make_unique<Screen>();
  Canvas() {
    Noise(screen->pixels);
    screen->cursor = {false, 77, 88};
  }
  Screen& operator*() { return *screen; }
  Framebuffer& pixels() { return screen->pixels; }
  void Check(const palmtop::GraphicsState& state) const {
    EXPECT_EQ(screen->cursor.x, 77);
    EXPECT_EQ(screen->cursor.y, 88);
    EXPECT_EQ(screen->state.mode, state.mode);
    EXPECT_EQ(screen->state.colour, state.colour);
    EXPECT_EQ(screen->state.rule, state.rule);
    EXPECT_EQ(screen->state.lineType, state.lineType);
    EXPECT_EQ(screen->state.fillPattern, state.fillPattern);
    EXPECT_EQ(screen->state.font, state.font);
  }
};

// An image block: header words 1, 1, width, height, then the rows.
inline std::vector<uint8_t> Image(uint16_t width, uint16_t height, std::vector<uint8_t> rows,
                                  uint16_t w0 = 1, uint16_t w1 = 1) {
  // Sized once: growing an 8-byte vector trips GCC 12's false -Warray-bounds at -O3.
  std::vector<uint8_t> img(8 + rows.size());
  const uint16_t header[] = {w0, w1, width, height};
  for (std::size_t i = 0; i < 4; ++i) {
    img[2 * i] = static_cast<uint8_t>(header[i]);
    img[2 * i + 1] = static_cast<uint8_t>(header[i] >> 8);
  }
  std::copy(rows.begin(), rows.end(), img.begin() + 8);
  return img;
}

// Bit (x, y) of an image's rows, (width + 7) / 8 bytes each.
inline bool ImageBit(const std::vector<uint8_t>& img, int width, int x, int y) {
  const std::size_t at = 8 + static_cast<std::size_t>(y * ((width + 7) / 8) + x / 8);
  return at < img.size() && ((img[at] >> (7 - x % 8)) & 1);
}

inline std::span<const uint8_t> Text(const char* s) {
  return {reinterpret_cast<const uint8_t*>(s), std::char_traits<char>::length(s) + 1};
}

}  // namespace gfxtest
