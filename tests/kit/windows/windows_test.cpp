// Windows: frames, the half-tone shadow with its blank column, title bars in
// either font, the saved background clipped at the screen's edges, and the
// out-of-memory paths.

#include "kit/windows/windows.h"

#include <gtest/gtest.h>

#include <string>

#include "kit/graphics/graphics.h"
#include "kit/graphics/memory.h"
#include "kit/windows/ui_session.h"

namespace {

using kittest::SameScreen;
using kittest::UiSession;

// Coordinates in these tests are inclusive at both ends, so a window from 100 to 200 is 101 pixels
// wide. Pixel() is true for ink and Ink() counts the ink pixels of a rectangle.
class Windows : public UiSession {};

// The pixel the half-tone pattern puts at a screen position. The pattern is anchored to the
// screen, not to the shadow: y picks one of eight rows, and bit 7 is the leftmost of eight
// columns. For (201, 54) that is row 6, bit 6.
bool Shade(int x, int y) {
  return ((::HalfTone[static_cast<std::size_t>(y % 8)] >> (7 - x % 8)) & 1) != 0;
}

// A frame of thickness t is t rings of ink, ring i lying i pixels inside the window's edge. With t
// = 0 the ring loop checks nothing and the client area is the whole 101 x 71 window; with t = 15
// it shrinks to 71 x 41.
TEST_F(Windows, FramesOfEveryThicknessAreNestedOutlinesAndCloseRestoresTheScreen) {
  for (uint16_t t = 0; t <= 15; ++t) {
    SCOPED_TRACE("frame " + std::to_string(t));
    Noise(t + 1);
    const auto before = Snapshot();
    Window* w = WindowOpen(WinSaveUnder | t, 100, 50, 200, 120, nullptr);
    ASSERT_NE(w, nullptr);
    for (int i = 0; i < t; ++i) {
      EXPECT_TRUE(Pixel(100 + i, 80)) << "left ring " << i;
      EXPECT_TRUE(Pixel(200 - i, 80)) << "right ring " << i;
      EXPECT_TRUE(Pixel(150, 50 + i)) << "top ring " << i;
      EXPECT_TRUE(Pixel(150, 120 - i)) << "bottom ring " << i;
    }
    EXPECT_FALSE(Pixel(100 + t, 80)) << "inside the frame is blank";
    EXPECT_EQ(Ink(100 + t, 50 + t, 200 - t, 120 - t), 0);
    EXPECT_EQ(w->clientX, 100 + t);
    EXPECT_EQ(w->clientY, 50 + t);
    EXPECT_EQ(w->clientWidth, 101 - 2 * t);
    EXPECT_EQ(w->clientHeight, 71 - 2 * t);
    // Compares the rows above the window, 0 to 49; the full comparison has to wait until the
    // window is closed.
    EXPECT_TRUE(SameScreen(Snapshot(), before, 0, 0, 639, 49)) << "outside the window";
    WindowClose(w);
    EXPECT_TRUE(SameScreen(Snapshot(), before));
  }
  EXPECT_EQ(HeapGrowth(), 0u);
}

TEST_F(Windows, TheShadowIsHalfToneWithOneBlankColumnBelowTheLeftEdge) {
  screen().pixels.fill(0xFF);  // all ink, so that every blanked pixel shows
  const auto before = Snapshot();
  Window* w = WindowOpen(WinShadow | WinSaveUnder | 1, 100, 50, 200, 120, nullptr);
  ASSERT_NE(w, nullptr);
  // Right strip: x 201-206, y 54-124; bottom strip: y 121-124, x 105-206.
  for (int y = 54; y <= 124; ++y)
    for (int x = 201; x <= 206; ++x) ASSERT_EQ(Pixel(x, y), Shade(x, y)) << x << "," << y;
  // The corner where the strips meet, x 201 to 206, was checked with the right strip, so this loop
  // stops at x = 200.
  for (int y = 121; y <= 124; ++y) {
    EXPECT_FALSE(Pixel(105, y)) << "the blank column at x1 + 5";
    for (int x = 106; x <= 200; ++x) ASSERT_EQ(Pixel(x, y), Shade(x, y)) << x << "," << y;
  }
  // Beside the shadow the screen is untouched: above the right strip and
  // left of the blank column.
  EXPECT_TRUE(SameScreen(Snapshot(), before, 201, 50, 206, 53));
  EXPECT_TRUE(SameScreen(Snapshot(), before, 100, 121, 104, 124));
  EXPECT_TRUE(SameScreen(Snapshot(), before, 207, 50, 639, 199));
  // Drawing the shadow leaves the half-tone as the fill pattern, in the library's state and in the
  // screen's. Code that fills after opening a shadowed window must set its own pattern.
  EXPECT_EQ(GrState.fillMask, HalfTone);
  EXPECT_EQ(screen().state.fillPattern, HalfTone);
  WindowClose(w);
  EXPECT_TRUE(SameScreen(Snapshot(), before));

  // The same round on a mixed picture: on an all-ink screen, bits put back in the wrong place
  // could go unnoticed.
  Noise();
  const auto noisy = Snapshot();
  WindowClose(WindowOpen(WinShadow | WinSaveUnder | 1, 100, 50, 200, 120, nullptr));
  EXPECT_TRUE(SameScreen(Snapshot(), noisy));
}

struct TitleCase {
  uint16_t style;
  int16_t bar;  // height of the title bar
  uint16_t font;
};

// The bar replaces the top of the frame, so the client area loses the bar above and one frame
// thickness below. The window has 121 rows: with frame 15 and bar 15 the client height is 121 - 15
// - 15 = 91.
TEST_F(Windows, TheTitleBarCoversTheFrameTopInTheWindowFont) {
  const TitleCase cases[] = {
      {WinSaveUnder | 0, 12, Font10x11}, {WinSaveUnder | WinSmallTitle | 0, 9, Font8x8},
      {WinSaveUnder | 1, 12, Font10x11}, {WinSaveUnder | 2, 12, Font10x11},
      {WinStyleLocation, 13, Font8x8},   {WinSaveUnder | WinSmallTitle | 15, 15, Font8x8},
  };
  for (const TitleCase& c : cases) {
    SCOPED_TRACE("style " + std::to_string(c.style));
    Clear();
    // The low bits of the style hold the frame thickness.
    const int t = c.style & WinFrameMask;
    Window* w = WindowOpen(c.style, 40, 30, 300, 150, "AB");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->font, c.font);
    EXPECT_EQ(w->clientY, 30 + c.bar);
    EXPECT_EQ(w->clientHeight, 121 - t - c.bar);
    EXPECT_EQ(w->clientX, 40 + t);
    // The bar is ink but where the title inverts it.
    EXPECT_TRUE(Pixel(41, 30));
    EXPECT_TRUE(Pixel(41, 30 + c.bar - 1));
    if (t < c.bar) {
      EXPECT_FALSE(Pixel(41 + t, 30 + c.bar)) << "below the bar";
    }
    // The title "AB" centred by cells: x = 40 + (260 - 2 cw) / 2.
    const int cw = c.font >> 8, ch = c.font & 0xFF;
    // A font number carries the cell width in its high byte and the height in its low byte. For 10
    // x 11 cells in a bar of 12 rows, tx = 40 + (260 - 20) / 2 = 160 and ty = 30 + 0 + 1 = 31; for
    // 8 x 8 cells in a bar of 15, ty = 30 + 3 + 1 = 34.
    const int tx = 40 + (260 - 2 * cw) / 2, ty = 30 + (c.bar - ch) / 2 + 1;
    EXPECT_EQ(Ink(tx - 20, ty, tx - 1, ty + ch - 1), 20 * ch) << "left of the title";
    EXPECT_LT(Ink(tx, ty, tx + 2 * cw - 1, ty + ch - 1), 2 * cw * ch) << "the title shows white";
    // A title leaves the invert rule and the window's font selected, so a caller has to choose its
    // own rule before it writes into the client area.
    EXPECT_EQ(screen().state.rule, RuleInvert);
    EXPECT_EQ(screen().state.font, c.font);
    WindowClose(w);
  }
}

TEST_F(Windows, TheTitleIsWrittenInvertedAtItsCentredCell) {
  // The bar drawn by hand and the text written where the window must put it.
  Clear();
  GrSetColor(1);
  GrSetRule(RuleReplace);
  GrBox(40, 25, 600, 36, BoxSolid);
  GrSelectFont(Font10x11);
  GrSetRule(RuleInvert);
  // The title has 23 characters, 230 pixels in this font, and the window is 561 wide: (561 - 230)
  // / 2 = 165, and 40 + 165 = 205.
  GrWriteText(205, 26, "P r o g r a m   H e l p");
  const auto want = Snapshot();
  Clear();
  Window* w = WindowOpen(WinStylePlain, 40, 25, 600, 165, "P r o g r a m   H e l p");
  // Only the twelve rows of the bar are compared, since the hand-drawn picture has no frame or
  // shadow below them.
  EXPECT_TRUE(SameScreen(Snapshot(), want, 40, 25, 600, 36));
  EXPECT_EQ(w->clientX, 41);
  EXPECT_EQ(w->clientY, 37);
  EXPECT_EQ(w->clientWidth, 559);
  EXPECT_EQ(w->clientHeight, 128);
  WindowClose(w);
}

// With no title the small font is noted in the record but not selected. The rule is still reset to
// replace and the colour to 1, whatever the caller had set, because the frame is drawn with them.
TEST_F(Windows, WithoutATitleTheFontIsOnlyRecordedAndRuleZeroStays) {
  GrSetRule(RuleCell);
  Window* w = WindowOpen(WinSaveUnder | WinSmallTitle | 3, 10, 10, 50, 50, nullptr);
  EXPECT_EQ(w->font, Font8x8);
  EXPECT_EQ(GrState.font, Font10x11);
  EXPECT_EQ(GrState.rule, RuleReplace);
  EXPECT_EQ(GrState.colour, 1);
  EXPECT_EQ(w->clientY, 13);
  WindowClose(w);
}

TEST_F(Windows, ABackgroundPastTheScreenEdgesIsSavedClippedAndRestoredExactly) {
  Noise();
  const auto before = Snapshot();
  Window* w = WindowOpen(WinStylePlain, 600, 180, 639, 199, "X");
  // The shadow adds 6 columns and 4 rows to the 40 x 20 window. A row of 46 pixels takes 6 bytes,
  // so the block is 6 * 24 + 8 = 152 bytes, the 8 being the header in front of the image.
  ASSERT_NE(w, nullptr);
  // The block is sized for the window and its shadow: 46 x 24 pixels.
  EXPECT_EQ(w->saveBuf.size(), (46u + 7) / 8 * 24 + 8);
  // The image in it stops at the screen's edges: 40 x 20.
  EXPECT_EQ(w->saveBuf[4] | w->saveBuf[5] << 8, 40);
  // Width and height are stored low byte first, in bytes 4 to 7 of the header.
  EXPECT_EQ(w->saveBuf[6] | w->saveBuf[7] << 8, 20);
  WindowClose(w);
  EXPECT_TRUE(SameScreen(Snapshot(), before));

  Window* off = WindowOpen(WinStylePlain, 700, 300, 720, 310, nullptr);
  ASSERT_NE(off, nullptr);
  WindowClose(off);
  EXPECT_TRUE(SameScreen(Snapshot(), before)) << "a window wholly off the screen";
  EXPECT_EQ(HeapGrowth(), 0u);
}

// Each close puts back the pixels found at its own open, and those saved for b include parts of a.
// Closing in another order would bring back pieces of windows already gone.
TEST_F(Windows, NestedWindowsClosedInReverseOrderRestoreTheScreen) {
  Noise();
  const auto before = Snapshot();
  Window* a = WindowOpen(WinStylePlain, 20, 20, 300, 150, "A");
  Window* b = WindowOpen(WinStyleDialog, 100, 60, 400, 180, "B");
  Window* c = WindowOpen(WinStyleLocation, 50, 90, 620, 140, "C");
  WindowClose(c);
  WindowClose(b);
  WindowClose(a);
  EXPECT_TRUE(SameScreen(Snapshot(), before));
  EXPECT_EQ(HeapGrowth(), 0u);
}

TEST_F(Windows, WithoutSaveUnderTheWindowStaysAndOnlyTheRecordIsReleased) {
  Clear();
  Window* w = WindowOpen(2, 10, 10, 60, 40, nullptr);
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->saveBuf.empty());
  const auto drawn = Snapshot();
  WindowClose(w);
  // Closing a null window is allowed and leaves the screen as it is.
  WindowClose(nullptr);
  EXPECT_TRUE(SameScreen(Snapshot(), drawn));
  EXPECT_TRUE(Pixel(10, 10));
  EXPECT_EQ(HeapGrowth(), 0u);
}

TEST_F(Windows, WindowTextWritesAtTheClientOffsetInTheCurrentState) {
  Clear();
  Window* w = WindowOpen(WinStyleDialog, 100, 50, 300, 120, "T");
  GrSelectFont(Font8x8);
  GrSetRule(RuleCell);
  WindowText(w, 4, 5, "\xDB");  // a full block fills its cell exactly
  // The client area starts at (102, 62), after a frame of 2 and a bar of 12 rows. Offset (4, 5)
  // puts the 8 x 8 cell at x 106 to 113, y 67 to 74, which is 64 pixels of ink.
  EXPECT_EQ(Ink(102 + 4, 62 + 5, 102 + 4 + 7, 62 + 5 + 7), 64);
  EXPECT_FALSE(Pixel(102 + 3, 62 + 5));
  EXPECT_FALSE(Pixel(102 + 4, 62 + 4));
  WindowClose(w);
}

// A memory-failure hook that answers 0, so the failed request is given up.
uint16_t GiveUp(uint16_t) {
  return 0;
}

TEST_F(Windows, NoRecordMeansNoWindowAndNothingDrawn) {
  SetMemFailHook(GiveUp);
  // The limit equals what is in use already, so the next allocation fails, and that is the window
  // record.
  session().heapLimit = static_cast<int64_t>(platform::HeapInUse());
  Noise();
  const auto before = Snapshot();
  EXPECT_EQ(WindowOpen(WinStylePlain, 10, 10, 100, 100, "T"), nullptr);
  // The early return must leave the drawing nest balanced, as if no drawing had begun.
  EXPECT_EQ(DrawNest, 0);
  EXPECT_TRUE(SameScreen(Snapshot(), before));
}

TEST_F(Windows, NoRoomForTheBackgroundIsFatal) {
  // Room for the record and 16 bytes more. The background of this window with its shadow, 297 x 95
  // pixels, needs 38 * 95 + 8 = 3618 bytes and cannot fit.
  session().heapLimit = static_cast<int64_t>(platform::HeapInUse() + sizeof(Window) + 16);
  SetMemFailHook(GiveUp);
  EXPECT_EXIT(WindowOpen(WinStylePlain, 10, 10, 300, 100, "T"), ::testing::ExitedWithCode(1),
              "Fatal error: Out of memory\n");
  // EXPECT_EXIT runs its statement in a child process, so the parent goes on with the same heap
  // limit. With this hook the program ends inside the hook, which shows in the other exit code and
  // message.
  SetMemFailHook(MemFailAbort);
  EXPECT_EXIT(WindowOpen(WinStylePlain, 10, 10, 300, 100, "T"), ::testing::ExitedWithCode(99),
              "VokMemFail: Out of memory !");
}

}  // namespace
