// Renderer tests for get-image and put-image: layout, rules, round trips,
// clipping, and blocks that are shorter than their header claims. Image
// blocks are exact-size heap vectors so that any read past one meets the
// sanitizer.

#include "graphics_fixture.h"

namespace {

using namespace palmtop;
using namespace gfxtest;

// Joins two bytes, low byte first. The span is indexed without a check, so at + 1 must lie inside
// the block.
uint16_t WordAt(std::span<const uint8_t> b, std::size_t at) {
  return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}

// Captures a rectangle into a block of exactly the size it needs. This name hides gfxtest::Get
// inside the namespace, which is why single pixels are read below with the qualified name.
std::vector<uint8_t> Get(const Screen& s, int x1, int y1, int x2, int y2) {
  // Both corners belong to the rectangle, hence the + 1: columns 13 to 57 are 45 pixels.
  const long w = x2 - x1 + 1, h = y2 - y1 + 1;
  std::vector<uint8_t> buf(8 + static_cast<std::size_t>((w + 7) / 8 * h));
  GfxGetImage(s, static_cast<int16_t>(x1), static_cast<int16_t>(y1), static_cast<int16_t>(x2),
              static_cast<int16_t>(y2), buf);
  return buf;
}

// Copies of the image's pixels at (x, y), for the rule-0 model.
SourcePixels Covered(int x0, int y0, int w, int h) {
  // The sums are made in int, so a block put at x = 32767 ends at 32812 instead of wrapping round
  // to a negative column.
  return [=](int x, int y) { return x >= x0 && x < x0 + w && y >= y0 && y < y0 + h; };
}

TEST(GraphicsGetImage, HeaderRowsAndPaddingBits) {
  Canvas c;
  const auto img = Get(*c, 13, 7, 57, 20);  // 45 x 14: 6 bytes a row, 3 padding bits
  ASSERT_EQ(img.size(), 8u + 6 * 14);
  EXPECT_EQ(WordAt(img, 0), 1);
  EXPECT_EQ(WordAt(img, 2), 1);
  EXPECT_EQ(WordAt(img, 4), 45);
  EXPECT_EQ(WordAt(img, 6), 14);
  for (int y = 0; y < 14; ++y) {
    // The loop runs on to column 47 so that the three padding bits of each row are checked to be
    // clear as well. Column 13 is bit 5 of its byte, so every row has to be shifted into place.
    for (int x = 0; x < 48; ++x)
      ASSERT_EQ(ImageBit(img, 45, x, y), x < 45 && gfxtest::Get(c.pixels(), 13 + x, 7 + y))
          << x << "," << y;
  }
}

TEST(GraphicsGetImage, OffScreenReadsAsBackgroundAndCursorIsNotCaptured) {
  Screen s;
  // With every screen pixel set, a clear bit in the image can only belong to a position off the
  // screen, or to the cursor having been captured; the cursor sits inside the rectangle for that
  // reason.
  s.pixels.fill(0xFF);
  s.cursor = {true, 0, 0};
  const int x1 = -5, y1 = -3, x2 = 10, y2 = 4;
  const auto img = Get(s, x1, y1, x2, y2);
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x)
      EXPECT_EQ(ImageBit(img, 16, x - x1, y - y1), OnScreen(x, y)) << x << "," << y;
  // This rectangle straddles the right and bottom edges, where the first one straddled the left
  // and top.
  const auto right = Get(s, 630, 195, 649, 209);
  for (int y = 0; y < 15; ++y)
    for (int x = 0; x < 20; ++x) EXPECT_EQ(ImageBit(right, 20, x, y), OnScreen(630 + x, 195 + y));
}

TEST(GraphicsGetImage, NeverWritesPastTheBuffer) {
  Canvas c;
  // A 20 x 3 rectangle: 3 bytes a row, 17 bytes in all.
  const auto full = Get(*c, 101, 50, 120, 52);
  ASSERT_EQ(full.size(), 17u);
  // Below 8 bytes the header does not fit and nothing may be written, not even part of it. 8 takes
  // the header alone, 9 to 16 stop within the rows, and 17 holds everything.
  for (std::size_t n : {0u, 1u, 7u, 8u, 9u, 10u, 11u, 12u, 16u, 17u}) {
    // The four extra bytes lie in the same allocation, so an overrun shows as a changed 0xEE
    // rather than depending on the sanitizer.
    std::vector<uint8_t> block(n + 4, 0xEE);
    GfxGetImage(*c, 101, 50, 120, 52, std::span(block).first(n));
    for (std::size_t i = 0; i < block.size(); ++i)
      EXPECT_EQ(block[i], n >= 8 && i < n ? full[i] : 0xEE) << "buffer " << n << ", byte " << i;
  }
}

TEST(GraphicsGetImage, ReversedAndExtremeCorners) {
  Canvas c;
  // The 0xEE filling tells bytes that were never written from background, which is written as 0.
  std::vector<uint8_t> buf(40, 0xEE);
  GfxGetImage(*c, 50, 10, 40, 20, buf);  // x reversed: width 0, header only
  EXPECT_EQ(WordAt(buf, 4), 0);
  EXPECT_EQ(WordAt(buf, 6), 11);
  EXPECT_EQ(buf[8], 0xEE);
  GfxGetImage(*c, 40, 20, 50, 10, buf);
  EXPECT_EQ(WordAt(buf, 4), 11);
  EXPECT_EQ(WordAt(buf, 6), 0);
  EXPECT_EQ(buf[8], 0xEE);
  // 65536 pixels a side do not fit a word: 65535, the same row length.
  GfxGetImage(*c, -32768, -32768, 32767, 32767, buf);
  EXPECT_EQ(WordAt(buf, 4), 65535);
  EXPECT_EQ(WordAt(buf, 6), 65535);
  for (std::size_t i = 8; i < buf.size(); ++i) EXPECT_EQ(buf[i], 0) << i;  // row -32768
}

TEST(GraphicsPutImage, RoundTripsAtAnyAlignmentAndWidth) {
  Canvas c;
  const Framebuffer noise = c.pixels();
  // With the offsets below, these widths end on and just past byte and word boundaries: at offset
  // 7, 57 pixels end at bit 64 and 58 go one over. At 576, 64 pixels end exactly at the right edge
  // and 65 lose one column.
  for (int w : {1, 8, 45, 57, 58, 64, 65, 200}) {
    const auto img = Get(*c, 13, 7, 13 + w - 1, 40);
    for (int dx : {0, 1, 3, 7, 8, 9, 100, 575, 576, 601, 639}) {
      SCOPED_TRACE(testing::Message() << "width " << w << " at " << dx);
      Screen s;
      GfxPutImage(s, 0, static_cast<int16_t>(dx), 150, img);
      Framebuffer expect{};
      for (int y = 0; y < 34; ++y)
        for (int x = 0; x < w; ++x)
          if (OnScreen(dx + x, 150 + y))
            Put(expect, dx + x, 150 + y, gfxtest::Get(noise, 13 + x, 7 + y));
      EXPECT_TRUE(SameScreen(s.pixels, expect));
    }
  }
  // Put back where it came from, over anything, rule 0 restores it.
  const auto img = Get(*c, 13, 7, 57, 40);
  // Starting from a full screen shows that clear image bits are written too. The final comparison
  // covers the header and padding bits along with the pixels.
  Screen back;
  back.pixels.fill(0xFF);
  GfxPutImage(back, 0, 13, 7, img);
  EXPECT_EQ(Get(back, 13, 7, 57, 40), img);
}

TEST(GraphicsPutImage, EachRuleWithTheImagesOwnColour) {
  // 13 x 3, set and clear bits mixed, padding bits set to show they are ignored.
  const auto img = Image(13, 3, {0xFF, 0xFF, 0x80, 0x0F, 0xA5, 0x5A}, 0x1234, 0xFFFF);
  const auto bit = [&](int x, int y) {
    return x >= 21 && x < 34 && y >= 9 && y < 12 && ImageBit(img, 13, x - 21, y - 9);
  };
  for (const RuleRow& row : Rules) {
    // The image's bits supply the ink, so the result must be the same under either current colour.
    if (row.colour != 1) continue;  // the image's own colour
    for (uint8_t colour : std::initializer_list<uint8_t>{0, 1}) {
      SCOPED_TRACE(testing::Message() << "rule " << int{row.rule} << ", colour " << int{colour});
      Canvas c;
      GfxSetColour(*c, colour);
      const Framebuffer before = c.pixels();
      GfxPutImage(*c, row.rule, 21, 9, img);
      Framebuffer expect = before;
      // Replace, cell and unknown rules write set and clear bits alike. AND, OR, XOR and clear act
      // under set bits only and leave the screen alone under clear ones; for AND, whose set bits
      // keep the pixel, that means no change at all.
      const bool copies = row.rule != 1 && row.rule != 2 && row.rule != 3 && row.rule != 5;
      if (copies) {
        for (int y = 9; y < 12; ++y)
          for (int x = 21; x < 34; ++x) Put(expect, x, y, bit(x, y));
      } else {
        expect = Expect(before, bit, row);
      }
      EXPECT_TRUE(SameScreen(c.pixels(), expect));
    }
  }
}

TEST(GraphicsPutImage, IgnoresTheFirstTwoWords) {
  const std::vector<uint8_t> rows = {0xC3, 0x3C, 0x99};
  Screen a, b;
  GfxPutImage(a, 0, 5, 5, Image(8, 3, rows, 1, 1));
  GfxPutImage(b, 0, 5, 5, Image(8, 3, rows, 0xABCD, 0));
  EXPECT_EQ(a.pixels, b.pixels);
  // Without this, two blocks that both drew nothing would pass as equal.
  EXPECT_NE(a.pixels, Framebuffer{});
}

// Blocks shorter than their header claims: whole rows, then the leading
// columns of a partial row; nothing beyond.
TEST(GraphicsPutImage, DrawsOnlyWhatTheBlockHolds) {
  struct Case {
    const char* name;
    std::vector<uint8_t> block;
    int x, y;
    int w;            // the header's width, for the bit layout
    SourcePixels in;  // pixels the block holds, screen coordinates
  };
  // In "far left" a row takes 8192 bytes and screen column 0 is image column 32768, in byte 4096.
  // The last row holds 4100 bytes, or 32800 columns, so only screen columns 0 to 31 of it are
  // drawn.
  const Case cases[] = {
      {"640x200 in 10 bytes", Image(640, 200, {0xA5, 0x3C}), 0, 0, 640,
       [](int x, int y) { return y == 0 && x < 16; }},
      {"20x5 in 7 row bytes", Image(20, 5, {0xFF, 0x00, 0xF0, 0x0F, 0xFF, 0x0F, 0x81}), 3, 4, 20,
       [](int x, int y) {
         // Rows take 3 bytes, so 7 bytes make two whole rows and one byte of the third: 8 pixels,
         // columns 3 to 10.
         return (y >= 4 && y < 6 && x >= 3 && x < 23) || (y == 6 && x >= 3 && x < 11);
       }},
      {"header only", Image(50, 50, {}), 0, 0, 50, [](int, int) { return false; }},
      {"7 bytes", {1, 0, 1, 0, 8, 0, 1}, 0, 0, 8, [](int, int) { return false; }},
      {"empty", {}, 0, 0, 8, [](int, int) { return false; }},
      {"width 0", Image(0, 5, {0xFF, 0xFF, 0xFF}), 0, 0, 0, [](int, int) { return false; }},
      {"height 0", Image(16, 0, {0xFF, 0xFF, 0xFF}), 0, 0, 16, [](int, int) { return false; }},
      {"65535 wide", Image(65535, 65535, std::vector<uint8_t>(100, 0x6D)), 600, 150, 65535,
       [](int x, int y) { return y == 150 && x >= 600; }},
      {"far left", Image(65535, 3, std::vector<uint8_t>(8192 * 2 + 4100, 0x6D)), -32768, 10, 65535,
       [](int x, int y) { return y >= 10 && y <= 12 && (y < 12 || x + 32768 < 4100 * 8); }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Canvas c;
    const Framebuffer before = c.pixels();
    GfxPutImage(*c, 0, static_cast<int16_t>(k.x), static_cast<int16_t>(k.y), k.block);
    Framebuffer expect = before;
    for (int y = 0; y < ScreenHeight; ++y)
      for (int x = 0; x < ScreenWidth; ++x)
        if (k.in(x, y)) Put(expect, x, y, ImageBit(k.block, k.w, x - k.x, y - k.y));
    EXPECT_TRUE(SameScreen(c.pixels(), expect));
  }
}

TEST(GraphicsPutImage, ClipsAtEveryEdgeAndTheExtremes) {
  std::vector<uint8_t> rows;
  // 37 is odd, so these 240 bytes are all different and a row or byte fetched from the wrong place
  // can show up.
  for (int i = 0; i < 6 * 40; ++i) rows.push_back(static_cast<uint8_t>(i * 37 + 11));
  const auto img = Image(45, 40, rows);
  constexpr int16_t Lo = -32768, Hi = 32767;
  // At (-44, 0) only the image's last column is visible, at (600, -39) only its last row and at
  // (639, 199) a single pixel. (-45, 50), (640, 50) and (0, 200) lie just outside.
  const int16_t places[][2] = {{-20, -10}, {630, 195}, {-44, 0},  {639, 199}, {600, -39},
                               {-45, 50},  {640, 50},  {0, 200},  {Lo, Lo},   {Hi, Hi},
                               {Lo, 100},  {Hi, 100},  {100, Lo}, {100, Hi}};
  for (const auto& p : places) {
    for (uint8_t rule : std::initializer_list<uint8_t>{0, 3}) {
      SCOPED_TRACE(testing::Message() << p[0] << "," << p[1] << " rule " << int{rule});
      Canvas c;
      const Framebuffer before = c.pixels();
      const GraphicsState state = c.screen->state;
      GfxPutImage(*c, rule, p[0], p[1], img);
      const auto inside = Covered(p[0], p[1], 45, 40);
      Framebuffer expect = before;
      for (int y = 0; y < ScreenHeight; ++y)
        for (int x = 0; x < ScreenWidth; ++x)
          if (inside(x, y)) {
            const bool b = ImageBit(img, 45, x - p[0], y - p[1]);
            // Rule 3 flips the pixel under a set bit and keeps it under a clear one, which is what
            // the inequality gives.
            Put(expect, x, y, rule == 0 ? b : b != gfxtest::Get(before, x, y));
          }
      EXPECT_TRUE(SameScreen(c.pixels(), expect));
      c.Check(state);
    }
  }
}

}  // namespace
