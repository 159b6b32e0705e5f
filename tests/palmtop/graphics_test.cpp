// Renderer tests for pixels, lines and boxes: rules, pattern, line types,
// clipping and the "each pixel once" property, against a per-pixel model.

#include <cmath>
#include <cstdlib>

#include "graphics_fixture.h"
#include "palmtop/fonts.h"

namespace {

using namespace palmtop;
using namespace gfxtest;

// One byte per row, with bit 7 as the leftmost pixel. No two rows are equal, and rows such as 0xF0
// and 0x0F are not symmetric, so a swapped row or a mirrored byte shows up as wrong pixels.
constexpr std::array<uint8_t, 8> Pattern = {0x81, 0x42, 0x24, 0x18, 0xF0, 0x0F, 0xCC, 0x33};

// The model of the fill pattern repeats every 8 pixels both ways from screen pixel (0, 0). For (9,
// 1) it takes row 1, 0x42, and bit 7 - 1 = 6, which is set. Both coordinates must be non-negative,
// or the remainder would give a negative index.
bool PatternBit(int x, int y) {
  return (Pattern[static_cast<std::size_t>(y % 8)] >> (7 - x % 8)) & 1;
}

// The corners may come in any order and count as inside, as a box may be drawn from any of its
// corners.
bool Within(long x, long y, long x1, long y1, long x2, long y2) {
  return x >= std::min(x1, x2) && x <= std::max(x1, x2) && y >= std::min(y1, y2) &&
         y <= std::max(y1, y2);
}

// Once the point is known to lie within the box, sharing one coordinate with a corner puts it on a
// side. A box one pixel wide or high is all outline.
bool OnOutline(long x, long y, long x1, long y1, long x2, long y2) {
  if (!Within(x, y, x1, y1, x2, y2)) return false;
  return x == x1 || x == x2 || y == y1 || y == y2;
}

// A drawing operation and the source pixels it should have.
struct Shape {
  const char* name;
  std::function<void(Screen&)> draw;
  // Expect() asks this for on-screen pixels only, so a predicate need not deal with anything
  // beyond the edges.
  SourcePixels s;
};

// The name "text" is more than a label: the rule test compares against it to leave that shape out
// under rule 8.
std::vector<Shape> Shapes() {
  // The text shape sets no font itself, so this model holds only while a fresh Screen starts with
  // font 0x0A0B. The lambda keeps a reference to the Font object, which must outlive the returned
  // shapes.
  const Font& font = *FindFont(0x0A0B);
  auto glyphInk = [&font](int x, int y, int x0, int y0, const char* text) {
    // The test for x < x0 has to come before the division: it truncates towards zero, so the nine
    // columns left of the text would otherwise count as part of character 0.
    if (y < y0 || y >= y0 + font.height || x < x0) return false;
    const auto i = static_cast<std::size_t>((x - x0) / font.width);
    if (i >= std::char_traits<char>::length(text)) return false;
    const auto rows = Glyph(font, static_cast<uint8_t>(text[i]));
    const int cx = (x - x0) % font.width;
    // A 10-pixel row takes two bytes, so column 9 of row 3 is in byte 3 * 2 + 1 = 7, at bit 7 - 1
    // = 6.
    const std::size_t at = static_cast<std::size_t>((y - y0) * ((font.width + 7) / 8) + cx / 8);
    return ((rows[at] >> (7 - cx % 8)) & 1) != 0;
  };
  return {
      {"plot", [](Screen& s) { GfxPlot(s, 13, 7); },
       [](int x, int y) { return x == 13 && y == 7; }},
      {"solid box",
       [](Screen& s) {
         GfxMoveTo(s, 5, 3);
         GfxBox(s, 60, 20, 1);
       },
       [](int x, int y) { return Within(x, y, 5, 3, 60, 20); }},
      {"pattern box",
       [](Screen& s) {
         // Starts at the bottom right corner, so the box runs up and to the left and the renderer
         // has to order the corners.
         GfxMoveTo(s, 70, 33);
         GfxBox(s, 3, 22, 2);
       },
       [](int x, int y) { return Within(x, y, 3, 22, 70, 33) && PatternBit(x, y); }},
      {"outline box",
       [](Screen& s) {
         GfxMoveTo(s, 100, 5);
         GfxBox(s, 141, 26, 0);
       },
       [](int x, int y) { return OnOutline(x, y, 100, 5, 141, 26); }},
      {"lines",
       [](Screen& s) {
         // The three lines share no pixel. The model applies the rule once per pixel, so a
         // crossing would come out wrong under rule 3.
         GfxMoveTo(s, 10, 40);
         GfxLine(s, 90, 40);
         GfxMoveTo(s, 200, 50);
         GfxLine(s, 170, 80);
         GfxMoveTo(s, 300, 190);
         GfxLine(s, 300, 150);
       },
       [](int x, int y) {
         // On the diagonal x + y stays 250, so limiting y to 50..80 also limits x to 170..200.
         return (y == 40 && x >= 10 && x <= 90) || (x + y == 250 && y >= 50 && y <= 80) ||
                (x == 300 && y >= 150 && y <= 190);
       }},
      {"text", [](Screen& s) { GfxWriteText(s, 203, 101, Text("Mw#\xDB")); },
       [glyphInk](int x, int y) { return glyphInk(x, y, 203, 101, "Mw#\xDB"); }},
  };
}

TEST(GraphicsRules, EachShapeUnderEachRuleAndColour) {
  for (const Shape& shape : Shapes()) {
    for (const RuleRow& row : Rules) {
      if (row.rule == 8 && std::string_view(shape.name) == "text") continue;  // cell rule below
      SCOPED_TRACE(testing::Message()
                   << shape.name << ", rule " << int{row.rule} << ", colour " << int{row.colour});
      Canvas c;
      GfxSetFillPattern(*c, Pattern);
      GfxSetRule(*c, row.rule);
      GfxSetColour(*c, row.colour);
      const Framebuffer before = c.pixels();
      // Copied after the setters and before drawing, so Check() sees only what the drawing
      // changed. Check() does not compare the position, which most of these shapes move.
      const GraphicsState state = c.screen->state;
      shape.draw(*c);
      // The noise holds both 0 and 1 pixels, so both outcomes of the rule row are tried, and
      // pixels outside the shape must keep their noise.
      EXPECT_TRUE(SameScreen(c.pixels(), Expect(before, shape.s, row)));
      c.Check(state);
    }
  }
}

// Filled boxes from each pixel of a byte, one to three bytes and more wide,
// and cut by the right edge, under every rule, against the model.
TEST(GraphicsRules, FilledBoxesOfEveryWidthFromEveryBit) {
  // One canvas serves all 2 * 15 * 11 * 30 = 9900 boxes, so the noise has to be put back before
  // each of them.
  Canvas c;
  GfxSetFillPattern(*c, Pattern);
  const Framebuffer noise = c.pixels();
  for (const uint8_t fill : {uint8_t{1}, uint8_t{2}}) {
    for (const RuleRow& row : Rules) {
      GfxSetRule(*c, row.rule);
      GfxSetColour(*c, row.colour);
      // 8 to 15 start at each bit of one byte. From 630, widths above 10 run past column 639; from
      // 639, all but width 1 do.
      for (int left : {8, 9, 10, 11, 12, 13, 14, 15, 630, 635, 639}) {
        for (int width = 1; width <= 30; ++width) {
          const int right = left + width - 1;
          c.pixels() = noise;
          GfxMoveTo(*c, static_cast<int16_t>(left), 3);
          GfxBox(*c, static_cast<int16_t>(right), 11, fill);
          Framebuffer expect = noise;
          // The model has to stop at the last column itself, because Put() checks no bounds and
          // would write outside the row.
          for (int y = 3; y <= 11; ++y)
            for (int x = left; x <= std::min(right, ScreenWidth - 1); ++x)
              if (fill == 1 || PatternBit(x, y)) Put(expect, x, y, Ruled(row, Get(noise, x, y)));
          if (c.pixels() == expect) continue;  // the pixel by pixel account only for a fault
          ASSERT_TRUE(SameScreen(c.pixels(), expect))
              << "fill " << int{fill} << ", rule " << int{row.rule} << ", colour "
              << int{row.colour} << ", x " << left << " to " << right;
        }
      }
    }
  }
}

TEST(GraphicsPattern, AnchoredToTheScreenNotTheBox) {
  Screen s;
  GfxSetFillPattern(s, Pattern);
  // There is no GfxMoveTo, so the box starts at the fresh screen's position, (0, 0), and covers
  // every pixel.
  GfxBox(s, 639, 199, 2);
  // These five values are worked out by hand from Pattern, so they would catch a mistake in
  // PatternBit, on which the loop below relies.
  EXPECT_EQ(Get(s.pixels, 0, 0), true);     // byte 0 bit 7
  EXPECT_EQ(Get(s.pixels, 1, 0), false);    // byte 0 bit 6
  EXPECT_EQ(Get(s.pixels, 9, 1), true);     // byte 1 bit 6
  EXPECT_EQ(Get(s.pixels, 15, 8), true);    // byte 0 bit 0
  EXPECT_EQ(Get(s.pixels, 603, 5), false);  // byte 5 bit 4
  for (int y = 0; y < ScreenHeight; ++y)
    for (int x = 0; x < ScreenWidth; ++x) ASSERT_EQ(Get(s.pixels, x, y), PatternBit(x, y));
}

TEST(GraphicsPattern, ShortPatternLeavesTheRestZero) {
  Screen s;
  // Fills the old pattern with ones, so that bytes a short pattern failed to clear would show.
  s.state.fillPattern.fill(0xFF);
  const uint8_t three[] = {1, 2, 3};
  GfxSetFillPattern(s, three);
  EXPECT_EQ(s.state.fillPattern, (std::array<uint8_t, 8>{1, 2, 3, 0, 0, 0, 0, 0}));
}

constexpr uint16_t LineType = 0xB38D;  // no period shorter than 16

// Bit for the k-th pixel of a line, counted from 0 and taken from bit 15 down, starting over after
// 16. 0xB38D begins 1011, so pixels 0, 2 and 3 are drawn and pixel 1 is not. k must not be
// negative.
bool TypeBit(long k) {
  return (LineType >> (15 - k % 16)) & 1;
}

TEST(GraphicsLineType, BitsRunAlongEachLineFromItsFirstPoint) {
  struct Case {
    int x1, y1, x2, y2;
    int dx, dy;  // the step from the first point
  };
  // Only horizontal, vertical and 45 degree lines, where each step moves exactly one pixel, so the
  // step number is also the bit number.
  const Case cases[] = {
      {10, 10, 60, 10, 1, 0}, {60, 12, 10, 12, -1, 0},  {5, 20, 5, 70, 0, 1},
      {9, 70, 9, 20, 0, -1},  {100, 10, 140, 50, 1, 1}, {140, 100, 100, 60, -1, -1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.x1 << "," << k.y1 << " to " << k.x2 << "," << k.y2);
    Screen s;
    GfxSetLineType(s, LineType);
    GfxMoveTo(s, static_cast<int16_t>(k.x1), static_cast<int16_t>(k.y1));
    GfxLine(s, static_cast<int16_t>(k.x2), static_cast<int16_t>(k.y2));
    // Walks from the first point and answers with the bit of the step that lands on (x, y). The
    // loop ends only when it meets the last point, so a new case needs a dx, dy that leads there
    // exactly.
    const auto want = [&](int x, int y) {
      for (long i = 0;; ++i) {
        const long px = k.x1 + i * k.dx, py = k.y1 + i * k.dy;
        if (px == x && py == y) return TypeBit(i);
        if (px == k.x2 && py == k.y2) return false;
      }
    };
    Framebuffer expect{};
    for (int y = 0; y < ScreenHeight; ++y)
      for (int x = 0; x < ScreenWidth; ++x) Put(expect, x, y, want(x, y));
    EXPECT_TRUE(SameScreen(s.pixels, expect));
  }
}

TEST(GraphicsLineType, RestartsAtEachLine) {
  Screen s;
  GfxSetLineType(s, LineType);
  GfxMoveTo(s, 0, 5);
  GfxLine(s, 20, 5);  // the next line starts where this one ended
  GfxLine(s, 60, 5);
  // Pixel 20 belongs to both lines, as bit 20 % 16 = 4 of the first (0) and bit 0 of the second
  // (1), so neither loop looks at it.
  for (int x = 21; x <= 60; ++x) EXPECT_EQ(Get(s.pixels, x, 5), TypeBit(x - 20)) << x;
  for (int x = 0; x < 20; ++x) EXPECT_EQ(Get(s.pixels, x, 5), TypeBit(x)) << x;
}

TEST(GraphicsLineType, RunsClockwiseAroundOutlineBoxesFromTopLeft) {
  struct Case {
    int fromX, fromY, toX, toY;
  };
  // Every corner order; boxes of 1 x 1, 1 x N and N x 1 too.
  const Case cases[] = {{10, 5, 40, 25},   {40, 25, 10, 5},    {40, 5, 10, 25},
                        {10, 25, 40, 5},   {7, 7, 7, 7},       {50, 3, 50, 30},
                        {60, 30, 100, 30}, {200, 10, 201, 11}, {300, 50, 303, 90}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message()
                 << k.fromX << "," << k.fromY << " to " << k.toX << "," << k.toY);
    Screen s;
    GfxSetLineType(s, LineType);
    GfxMoveTo(s, static_cast<int16_t>(k.fromX), static_cast<int16_t>(k.fromY));
    GfxBox(s, static_cast<int16_t>(k.toX), static_cast<int16_t>(k.toY), 0);
    Framebuffer expect{};
    // Outline() wants ordered corners and starts at the top left, whichever corner the box was
    // drawn from.
    const auto path = Outline(std::min(k.fromX, k.toX), std::min(k.fromY, k.toY),
                              std::max(k.fromX, k.toX), std::max(k.fromY, k.toY));
    // The index in the path is the bit number, and it runs on around the corners. From (10, 5) to
    // (40, 25) the top side takes pixels 0 to 30, so (40, 6) is pixel 31 and takes bit 31 % 16 =
    // 15.
    for (std::size_t i = 0; i < path.size(); ++i)
      Put(expect, static_cast<int>(path[i].first), static_cast<int>(path[i].second),
          TypeBit(static_cast<long>(i)));
    EXPECT_TRUE(SameScreen(s.pixels, expect));
  }
}

TEST(GraphicsLineType, SolidAndPatternBoxesIgnoreIt) {
  for (uint8_t fill : std::initializer_list<uint8_t>{1, 2}) {
    Screen s;
    GfxSetFillPattern(s, Pattern);
    // With no bit set, a fill that looked at the line type would leave pixels out.
    GfxSetLineType(s, 0);
    GfxMoveTo(s, 3, 4);
    GfxBox(s, 50, 30, fill);
    Framebuffer expect{};
    for (int y = 4; y <= 30; ++y)
      for (int x = 3; x <= 50; ++x) Put(expect, x, y, fill == 1 || PatternBit(x, y));
    EXPECT_TRUE(SameScreen(s.pixels, expect)) << "fill " << int{fill};
  }
}

TEST(GraphicsLine, LineTypeZeroDrawsNothingButMoves) {
  Screen s;
  GfxSetLineType(s, 0);
  GfxMoveTo(s, 3, 4);
  GfxLine(s, 100, 150);
  EXPECT_TRUE(SameScreen(s.pixels, Framebuffer{}));
  EXPECT_EQ(s.state.x, 100);
  EXPECT_EQ(s.state.y, 150);
}

// Lines whose major delta is odd never meet a tie, so the pixel nearest the
// true line is the only right answer, in either direction.
TEST(GraphicsLine, PixelsNearestTheTrueLineBothWays) {
  struct Case {
    int x1, y1, x2, y2;
  };
  // A tie needs 2 * t * minor to equal an odd multiple of the major delta, which an odd delta
  // rules out, as the left side is even. Keep the larger delta of a new case odd; the single point
  // is the exception, having no steps at all.
  const Case cases[] = {{0, 0, 63, 21},  {10, 5, 17, 8},   {300, 20, 301, 199},
                        {50, 10, 5, 13}, {599, 199, 0, 0}, {7, 9, 7, 9}};
  for (const Case& k : cases) {
    for (bool reversed : {false, true}) {
      SCOPED_TRACE(testing::Message() << k.x1 << "," << k.y1 << " " << k.x2 << "," << k.y2
                                      << (reversed ? " reversed" : ""));
      Screen s;
      GfxSetRule(s, 3);  // a pixel set twice would vanish
      GfxMoveTo(s, static_cast<int16_t>(reversed ? k.x2 : k.x1),
                static_cast<int16_t>(reversed ? k.y2 : k.y1));
      GfxLine(s, static_cast<int16_t>(reversed ? k.x1 : k.x2),
              static_cast<int16_t>(reversed ? k.y1 : k.y2));
      // Built from the first point to the second in both passes, so the reversed line must hit the
      // same pixels.
      Framebuffer expect{};
      const int dx = k.x2 - k.x1, dy = k.y2 - k.y1;
      const int n = std::max(std::abs(dx), std::abs(dy));
      for (int t = 0; t <= n; ++t) {
        // A single point has n = 0, and 0 / 0 would give no usable position.
        const double f = n == 0 ? 0.0 : static_cast<double>(t) / n;
        Put(expect, k.x1 + static_cast<int>(std::lround(f * dx)),
            k.y1 + static_cast<int>(std::lround(f * dy)), true);
      }
      EXPECT_TRUE(SameScreen(s.pixels, expect));
    }
  }
}

TEST(GraphicsPosition, LineMovesItBoxKeepsIt) {
  Screen s;
  GfxMoveTo(s, 10, 20);
  GfxBox(s, 30, 40, 1);
  EXPECT_EQ(s.state.x, 10);
  EXPECT_EQ(s.state.y, 20);
  // The end point is off the screen both ways and must be stored as given, not clipped.
  GfxLine(s, -5, 300);
  EXPECT_EQ(s.state.x, -5);
  EXPECT_EQ(s.state.y, 300);
}

// Drawn under rule 3 on a blank screen each shape must equal itself drawn
// under rule 2 (no pixel set twice), and drawn twice over noise it must leave
// the noise.
TEST(GraphicsXor, EveryShapeTwiceRestoresTheScreen) {
  struct Case {
    const char* name;
    std::function<void(Screen&)> draw;
  };
  std::vector<Case> cases;
  // The last one's outline is off the screen.
  const int boxes[][4] = {{5, 5, 5, 5},
                          {5, 5, 5, 40},
                          {5, 5, 40, 5},
                          {8, 8, 9, 9},
                          {3, 4, 70, 33},
                          {70, 33, 3, 4},
                          {-9, -9, 600, 150},
                          {630, 190, 645, 205},
                          {-32768, 100, 32767, 100},
                          {-32768, -32768, 32767, 32767}};
  // The outline of the last box is left out because it would draw nothing, and the check below
  // that each shape leaves ink would fail.
  for (const auto& b : boxes)
    for (uint8_t fill : std::initializer_list<uint8_t>{0, 1, 2})
      if (fill != 0 || b[0] != -32768 || b[1] != -32768)
        cases.push_back({"box", [b, fill](Screen& s) {
                           GfxMoveTo(s, static_cast<int16_t>(b[0]), static_cast<int16_t>(b[1]));
                           GfxBox(s, static_cast<int16_t>(b[2]), static_cast<int16_t>(b[3]), fill);
                         }});
  const int lines[][4] = {{5, 5, 5, 5},      {0, 0, 639, 199}, {639, 0, 0, 199},
                          {100, 3, 37, 180}, {3, 3, 300, 4},   {-32768, -32768, 32767, 32767}};
  for (const auto& l : lines)
    cases.push_back({"line", [l](Screen& s) {
                       GfxMoveTo(s, static_cast<int16_t>(l[0]), static_cast<int16_t>(l[1]));
                       GfxLine(s, static_cast<int16_t>(l[2]), static_cast<int16_t>(l[3]));
                     }});
  cases.push_back({"plot", [](Screen& s) { GfxPlot(s, 0, 199); }});
  for (uint16_t font : std::initializer_list<uint16_t>{0x0808, 0x0A0B, 0x100C})
    cases.push_back({"text", [font](Screen& s) {
                       s.state.font = font;
                       // Starts 3 pixels left of the screen. The 8-row font ends at row 197 and
                       // fits, while the 11-row and 12-row fonts lose one and two rows at the
                       // bottom.
                       GfxWriteText(s, -3, 190, Text("Xo\xB0\xDB\xDC\xDF"));
                     }});
  cases.push_back({"image", [](Screen& s) {
                     // 13 pixels take two bytes, so this is three rows; the first, FF F8, is 13
                     // set pixels.
                     const auto img = Image(13, 3, {0xFF, 0xF8, 0x80, 0x08, 0xAB, 0xCD});
                     // The rule is an argument here, so the one in the state is passed on to let
                     // the same case run under rules 3 and 2.
                     GfxPutImage(s, s.state.rule, 5, 7, img);
                   }});
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(testing::Message() << cases[i].name << " #" << i);
    Screen once, ored;
    GfxSetFillPattern(once, Pattern);
    GfxSetFillPattern(ored, Pattern);
    GfxSetRule(once, 3);
    GfxSetRule(ored, 2);
    cases[i].draw(once);
    cases[i].draw(ored);
    // A pixel set twice goes 0, 1, 0 under rule 3 but stays 1 under rule 2, so any overlap makes
    // the two screens differ.
    EXPECT_TRUE(SameScreen(once.pixels, ored.pixels));
    // Without this, a shape that drew nothing would pass both comparisons.
    EXPECT_NE(once.pixels, Framebuffer{});

    Canvas c;
    GfxSetFillPattern(*c, Pattern);
    GfxSetRule(*c, 3);
    const Framebuffer before = c.pixels();
    // Line and box cases move to their start themselves, so the second drawing repeats the first
    // even though a line leaves the position at its end.
    cases[i].draw(*c);
    cases[i].draw(*c);
    EXPECT_TRUE(SameScreen(c.pixels(), before));
  }
}

// Shapes at and beyond every edge, up to the int16 extremes, against the
// model (which only looks at on-screen pixels).
TEST(GraphicsClipping, ShapesAtEveryEdgeAndTheExtremes) {
  constexpr int16_t Lo = -32768, Hi = 32767;
  const int16_t boxes[][4] = {{-5, -5, 3, 3},     {636, 196, 700, 250}, {-20, 100, 5, 120},
                              {630, -7, 650, 3},  {Lo, Lo, Hi, Hi},     {Lo, 10, Hi, 10},
                              {10, Lo, 10, Hi},   {Hi, Hi, Hi, Hi},     {Lo, Lo, Lo, Lo},
                              {-10, -10, 10, 10}, {639, 199, 639, 199}, {Lo, 5, -1, 50},
                              {640, 5, Hi, 50},   {3, 200, 30, Hi}};
  for (const auto& b : boxes) {
    for (uint8_t fill : std::initializer_list<uint8_t>{0, 1, 2}) {
      SCOPED_TRACE(testing::Message() << "box " << b[0] << "," << b[1] << " " << b[2] << "," << b[3]
                                      << " fill " << int{fill});
      Canvas c;
      GfxSetFillPattern(*c, Pattern);
      // Inverts what is drawn, given the fresh screen's colour of 1, which the model row {3, 1, 1,
      // 0} assumes. A missed pixel and one drawn twice both show.
      GfxSetRule(*c, 3);
      const GraphicsState state = c.screen->state;
      const Framebuffer before = c.pixels();
      GfxMoveTo(*c, b[0], b[1]);
      GfxBox(*c, b[2], b[3], fill);
      const auto s = [&](int x, int y) {
        // Clipping must not add a side along the screen edge. Of the box (-5, -5) to (3, 3) only
        // column 3 and row 3 are visible, 7 pixels in all.
        if (fill == 0) return OnOutline(x, y, b[0], b[1], b[2], b[3]);
        return Within(x, y, b[0], b[1], b[2], b[3]) && (fill == 1 || PatternBit(x, y));
      };
      EXPECT_TRUE(SameScreen(c.pixels(), Expect(before, s, {3, 1, 1, 0})));
      c.Check(state);
    }
  }
  struct Line {
    int16_t x1, y1, x2, y2;
    SourcePixels s;
  };
  // The full diagonals have deltas of 65535, beyond int16. From (Lo, Hi) to (Hi, Lo) x + y is -1
  // throughout, so no pixel is on the screen, while the line from (-50, 50) touches it only at (0,
  // 0).
  const Line lines[] = {
      {Lo, 100, Hi, 100, [](int, int y) { return y == 100; }},
      {320, Lo, 320, Hi, [](int x, int) { return x == 320; }},
      {Lo, Lo, Hi, Hi, [](int x, int y) { return x == y; }},
      {Hi, Hi, Lo, Lo, [](int x, int y) { return x == y; }},
      {Lo, Hi, Hi, Lo, [](int, int) { return false; }},
      {-50, 50, 50, -50, [](int x, int y) { return x + y == 0; }},
      {600, 160, 700, 260, [](int x, int y) { return x - y == 440 && x >= 600; }},
      {Hi, 0, Hi, 199, [](int, int) { return false; }},
  };
  for (const Line& l : lines) {
    SCOPED_TRACE(testing::Message()
                 << "line " << l.x1 << "," << l.y1 << " " << l.x2 << "," << l.y2);
    Canvas c;
    GfxSetRule(*c, 3);
    const GraphicsState state = c.screen->state;
    const Framebuffer before = c.pixels();
    GfxMoveTo(*c, l.x1, l.y1);
    GfxLine(*c, l.x2, l.y2);
    EXPECT_TRUE(SameScreen(c.pixels(), Expect(before, l.s, {3, 1, 1, 0})));
    const int16_t plots[][2] = {{Lo, Lo}, {Hi, Hi}, {-1, 0}, {640, 0}, {0, 200}, {0, -1}};
    // All six points are off the screen, four of them by a single pixel, so the picture must stay
    // as the line left it.
    for (const auto& p : plots) GfxPlot(*c, p[0], p[1]);
    EXPECT_TRUE(SameScreen(c.pixels(), Expect(before, l.s, {3, 1, 1, 0})));
    c.Check(state);
  }
}

}  // namespace
