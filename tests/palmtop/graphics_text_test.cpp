// Renderer tests for text, font addresses, modes and the cursor overlay.
// Expected glyphs come from the fonts themselves.

#include "graphics_fixture.h"
#include "palmtop/fonts.h"

namespace {

using namespace palmtop;
using namespace gfxtest;

// Draws text and a cursor through the palmtop renderer and compares whole framebuffers with ones
// built pixel by pixel here. GlyphBit reads a font's own bitmap, ForEachCellPixel lays those bits
// out as character cells and drops what falls off the screen, and each test's lambda turns a bit
// into the expected pixel. Select has to come before drawing in a font other than a new screen's.
// Where the starting picture matters, the expected one is copied from the canvas before the call
// under test. A font id holds the width in its high byte and the height in its low one, so 0x0A0B
// is 10 by 11.
constexpr uint16_t FontIds[] = {0x0808, 0x0A0B, 0x100C};

bool GlyphBit(const Font& f, uint8_t ch, int x, int y) {
  const auto rows = Glyph(f, ch);
  // Rows are padded to whole bytes, leftmost pixel in the top bit. In the 10-wide font a row takes
  // 2 bytes, so x 9, y 3 is byte 3 * 2 + 1 = 7, shifted right by 6.
  const std::size_t at = static_cast<std::size_t>(y * ((f.width + 7) / 8) + x / 8);
  return ((rows[at] >> (7 - x % 8)) & 1) != 0;
}

// The text's cells laid at (x0, y0): `cell(x, y, ink)` is asked for every
// on-screen pixel of a cell, with the glyph's bit there.
template <class F>
void ForEachCellPixel(const Font& f, int x0, int y0, std::string_view text, F cell) {
  for (std::size_t i = 0; i < text.size(); ++i)
    for (int y = 0; y < f.height; ++y)
      for (int x = 0; x < f.width; ++x) {
        // Summed wider than the 16-bit coordinates the tests pass, so a cell starting at 32767
        // lies off the right instead of wrapping round to the left.
        const long sx = x0 + static_cast<long>(i) * f.width + x, sy = y0 + y;
        if (OnScreen(sx, sy))
          cell(static_cast<int>(sx), static_cast<int>(sy),
               GlyphBit(f, static_cast<uint8_t>(text[i]), x, y));
      }
}

void Select(Screen& s, uint16_t id) {
  const uint32_t address = GfxFontAddress(id);
  GfxSelectFont(s, static_cast<uint16_t>(address >> 16), static_cast<uint16_t>(address));
  // A failed ASSERT returns from this helper only; the calling test goes on with the wrong font.
  ASSERT_EQ(s.state.font, id);
}

TEST(GraphicsFonts, EachFontHasItsOwnAddress) {
  EXPECT_EQ(GfxFontAddress(0x0A0B) & 0xFFFF, 0x0008u);
  EXPECT_NE(GfxFontAddress(0x0808), GfxFontAddress(0x0A0B));
  EXPECT_NE(GfxFontAddress(0x0808), GfxFontAddress(0x100C));
  EXPECT_NE(GfxFontAddress(0x0A0B), GfxFontAddress(0x100C));
  // Ids that name no font give address 0, including 0x0B0A, which is 0x0A0B with its bytes
  // swapped.
  for (uint16_t id : std::initializer_list<uint16_t>{0x0000, 0x0809, 0x0B0A, 0x1010, 0xFFFF})
    EXPECT_EQ(GfxFontAddress(id), 0u) << id;
  Screen s;
  for (uint16_t id : std::initializer_list<uint16_t>{0x100C, 0x0808, 0x0A0B}) Select(s, id);
  Select(s, 0x100C);
  const uint32_t a = GfxFontAddress(0x0A0B);
  const auto seg = static_cast<uint16_t>(a >> 16), off = static_cast<uint16_t>(a);
  // Near misses of a real address: null, right segment with wrong offset, next segment with right
  // offset, and right offset alone. Segment and offset must both match, or the font selected
  // before stays.
  for (auto [sg, of] :
       {std::pair<uint16_t, uint16_t>{0, 0}, {seg, 0x0004}, {uint16_t(seg + 1), off}, {0, off}})
    GfxSelectFont(s, sg, of);
  EXPECT_EQ(s.state.font, 0x100C);
}

TEST(GraphicsText, EachFontGlyphInkUnderRuleZero) {
  const std::string_view text = "Ag\x01 \x7F\xB1\xDB\xDC\xDF\xFF";
  for (uint16_t id : FontIds) {
    SCOPED_TRACE(id);
    const Font& f = *FindFont(id);
    ASSERT_EQ(f.width, id >> 8);
    ASSERT_EQ(f.height, id & 0xFF);
    Screen s;
    Select(s, id);
    GfxWriteText(s, 13, 20, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    Framebuffer expect{};
    ForEachCellPixel(f, 13, 20, text, [&](int x, int y, bool ink) { Put(expect, x, y, ink); });
    EXPECT_TRUE(SameScreen(s.pixels, expect));
    // Below 20h a character is a blank cell.
    for (int y = 0; y < f.height; ++y)
      for (int x = 0; x < f.width; ++x) EXPECT_FALSE(GlyphBit(f, 0x01, x, y));
  }
}

TEST(GraphicsText, CellRuleWritesTheWholeCellInBothColours) {
  const std::string_view text = "Hi \x01\xDB.";
  for (uint16_t id : FontIds) {
    for (uint8_t colour : std::initializer_list<uint8_t>{0, 1}) {
      SCOPED_TRACE(testing::Message() << id << " colour " << int{colour});
      const Font& f = *FindFont(id);
      Canvas c;
      Select(*c, id);
      GfxSetRule(*c, 8);
      GfxSetColour(*c, colour);
      Framebuffer expect = c.pixels();
      GfxWriteText(*c, 3, 7, Text("Hi \x01\xDB."));
      // Colour 1 writes the glyph as it is; colour 0 writes its inverse, ink as 0 and background
      // as 1.
      ForEachCellPixel(f, 3, 7, text,
                       [&](int x, int y, bool ink) { Put(expect, x, y, ink == (colour == 1)); });
      EXPECT_TRUE(SameScreen(c.pixels(), expect));
    }
  }
}

// Every rule over noise, the text starting at each pixel of a byte and where
// its last cell is cut by the right edge.
TEST(GraphicsText, EveryRuleAtEveryBitOfAByte) {
  const std::string_view text = "M\xDBg\x01";
  for (uint16_t id : FontIds) {
    const Font& f = *FindFont(id);
    for (const RuleRow& row : Rules) {
      // 8 to 15 cover the eight bit positions in a byte. At 611 the 8-wide font's fourth cell
      // starts at 635 and would run to 642.
      for (const int16_t x :
           std::initializer_list<int16_t>{8, 9, 10, 11, 12, 13, 14, 15, 597, 601, 606, 611}) {
        SCOPED_TRACE(testing::Message() << id << " rule " << int{row.rule} << " colour "
                                        << int{row.colour} << " x " << x);
        Canvas c;
        Select(*c, id);
        GfxSetRule(*c, row.rule);
        GfxSetColour(*c, row.colour);
        const Framebuffer before = c.pixels();
        GfxWriteText(*c, x, 190, Text("M\xDBg\x01"));
        Framebuffer expect = before;
        // Rule 8 replaces the background too, so the blank 0x01 cell overwrites what was there.
        // The other rules touch ink pixels only, combining them with the old pixel, and leave that
        // cell as it was.
        ForEachCellPixel(f, x, 190, text, [&](int px, int py, bool ink) {
          if (row.rule == 8)
            Put(expect, px, py, ink == (row.colour == 1));
          else if (ink)
            Put(expect, px, py, Ruled(row, Get(before, px, py)));
        });
        EXPECT_TRUE(SameScreen(c.pixels(), expect));
      }
    }
  }
}

TEST(GraphicsText, StopsAtZeroOrTheEndOfTheBlock) {
  Screen a, b;
  // C and D behind the zero must not appear. Below, the span ends before C with no zero there, so
  // the length alone has to stop the text.
  const uint8_t zero[] = {'A', 'B', 0, 'C', 'D'};
  GfxWriteText(a, 0, 0, zero);
  const uint8_t abc[] = {'A', 'B', 'C'};
  GfxWriteText(b, 0, 0, std::span(abc).first(2));
  Screen ab;
  GfxWriteText(ab, 0, 0, Text("AB"));
  EXPECT_EQ(a.pixels, ab.pixels);
  EXPECT_EQ(b.pixels, ab.pixels);
  Screen none;
  GfxWriteText(none, 0, 0, {});
  EXPECT_EQ(none.pixels, Framebuffer{});
}

TEST(GraphicsText, ClipsAtEveryEdgeAndTheExtremes) {
  const std::string_view text = "\xDBW\xDB#\xDB@\xDB";
  constexpr int16_t Lo = -32768, Hi = 32767;
  // At x -40 five whole 8-wide cells or four 10-wide ones are skipped before one starts at 0,
  // while a 16-wide cell straddles the edge.
  const int16_t places[][2] = {{-5, -3}, {635, 195}, {-17, 100}, {620, -10}, {3, 198},
                               {Lo, 0},  {Hi, 0},    {0, Lo},    {0, Hi},    {-40, 5}};
  for (uint16_t id : FontIds) {
    for (const auto& p : places) {
      SCOPED_TRACE(testing::Message() << id << " at " << p[0] << "," << p[1]);
      const Font& f = *FindFont(id);
      Canvas c;
      Select(*c, id);
      GfxSetRule(*c, 8);
      // Taken after the setup calls and before the write, so Check compares against the state the
      // text was drawn with.
      const GraphicsState state = c.screen->state;
      Framebuffer expect = c.pixels();
      GfxWriteText(*c, p[0], p[1],
                   std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
      ForEachCellPixel(f, p[0], p[1], text,
                       [&](int x, int y, bool ink) { Put(expect, x, y, ink); });
      EXPECT_TRUE(SameScreen(c.pixels(), expect));
      c.Check(state);
    }
  }
  // A long text starting far left reaches the screen.
  Screen s;
  s.state.rule = 8;
  std::vector<uint8_t> line(4200, 0xDB);
  GfxWriteText(s, Lo, 0, line);  // 4200 * 10 pixels from -32768 end at 9232
  const Font& f = *FindFont(0x0A0B);
  // No font was selected, so this relies on a new screen starting with 0x0A0B. Column 0 is pixel
  // 32768 of the text: cell 3276, glyph column 8. Row 10 is the last row of the cell.
  for (int x = 0; x < ScreenWidth; ++x)
    EXPECT_EQ(Get(s.pixels, x, 10), GlyphBit(f, 0xDB, (x + 32768) % 10, 10)) << x;
}

TEST(GraphicsMode, GraphicsClearsTextKeepsThePicture) {
  Canvas c;
  GfxSetMode(*c, ModeText);
  EXPECT_EQ(c.screen->state.mode, ModeText);
  Framebuffer picture = c.pixels();
  GfxSetMode(*c, ModeGraphics);
  EXPECT_EQ(c.screen->state.mode, ModeGraphics);
  EXPECT_EQ(c.pixels(), Framebuffer{});
  GfxMoveTo(*c, 5, 5);
  GfxBox(*c, 50, 50, 1);
  // Copied again after drawing, since the switch to graphics wiped the earlier picture and keeping
  // a blank one would prove nothing.
  picture = c.pixels();
  GfxSetMode(*c, ModeText);
  EXPECT_EQ(c.screen->state.mode, ModeText);
  EXPECT_EQ(c.pixels(), picture);
  GfxSetMode(*c, 0x13);  // not the service's: nothing changes
  EXPECT_EQ(c.screen->state.mode, ModeText);
  EXPECT_EQ(c.pixels(), picture);
}

TEST(GraphicsCursor, InvertedBarOverTheScreenClipped) {
  const int16_t places[][2] = {{100, 50}, {0, 0},           {637, 190},     {638, 0}, {-3, -5},
                               {-2, 195}, {-32768, -32768}, {32767, 32767}, {-4, 100}};
  for (const auto& p : places) {
    SCOPED_TRACE(testing::Message() << p[0] << "," << p[1]);
    Canvas c;
    EXPECT_EQ(ComposeScreen(*c), c.pixels());
    c.screen->cursor = {true, p[0], p[1]};
    Framebuffer expect = c.pixels();
    // The bar is 2 pixels wide and 11 high, starting 2 right of the cursor's x: at (100, 50) it
    // covers x 102 to 103 and y 50 to 60. At x -3 only its right column shows, at -4 none. The
    // long counters keep 32767 from overflowing.
    for (long y = p[1]; y < p[1] + 11; ++y)
      for (long x = p[0] + 2; x < p[0] + 4; ++x)
        if (OnScreen(x, y)) Put(expect, int(x), int(y), !Get(expect, int(x), int(y)));
    const Framebuffer before = c.pixels();
    EXPECT_TRUE(SameScreen(ComposeScreen(*c), expect));
    // The cursor belongs to the composed copy only; the stored picture must stay without it, or
    // the bar would be left behind when the cursor moves.
    EXPECT_EQ(c.pixels(), before);
  }
}

}  // namespace
