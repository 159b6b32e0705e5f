// The browser's screen layer: the drawing-state shadow, window slots, frames,
// bars and the key read, on an in-process session.

#include <gtest/gtest.h>

#include "browser/screen/draw.h"
#include "browser/screen/system.h"
#include "browser/screen/windows.h"
#include "support/browser_test.h"

namespace looksee {
namespace {

using browsertest::Ink;
using browsertest::ScriptedSession;
using browsertest::TextShows;

// The seed is fixed, so each run gets the same picture. On a blank screen a window that failed to
// put back what it covered could still pass; over noise a lost byte shows.
void Noise(palmtop::Framebuffer& fb) {
  uint32_t seed = 99;
  for (uint8_t& b : fb) {
    seed = seed * 1664525u + 1013904223u;
    b = static_cast<uint8_t>(seed >> 24);
  }
}

class ScreenTest : public testing::Test {
 protected:
  void SetUp() override {
    ScrEnterGraphics();
    ScrSelectFont(Font10x11);
    Noise(s.session().screen.pixels);
  }
  // Slots are closed here, while the member session still exists, so a test that stops at a failed
  // ASSERT leaves no window open for the next one. Closing a slot that is not open does nothing.
  void TearDown() override {
    for (int slot = 0; slot < WindowSlotCount; ++slot) ScrWindowClose(slot);
  }
  const palmtop::GraphicsState& service() { return s.session().screen.state; }
  ScriptedSession s;
};

TEST(PalmtopCheck, AcceptsOnlyThePalmtopsAnswer) {
  struct Case {
    uint16_t bx, cx;
    bool palmtop;
  };
  // BX must match exactly, and CX may be 0x0100 to 0x0102: 0x0103 is one past the range, 0x4851 is
  // one off in BX, and 0x5048 has the two bytes swapped.
  for (Case c :
       {Case{0x4850, 0x0100, true}, Case{0x4850, 0x0101, true}, Case{0x4850, 0x0102, true},
        Case{0x4850, 0x0103, false}, Case{0x4850, 0xFFFF, false}, Case{0x0000, 0x0102, false},
        Case{0x4851, 0x0101, false}, Case{0x5048, 0x0000, false}}) {
    EXPECT_EQ(IsPalmtopAnswer(c.bx, c.cx), c.palmtop) << std::hex << c.bx << " " << c.cx;
  }
}

TEST_F(ScreenTest, XorBoxLeavesRuleZeroAndLineAndBoxMoveThePosition) {
  // Another rule is set first, so RuleReplace afterwards comes from ScrXorBox itself.
  ScrSetRule(RuleCell);
  ScrXorBox(10, 10, 20, 20);
  EXPECT_EQ(ScrState.rule, RuleReplace);
  EXPECT_EQ(service().rule, RuleReplace);
  // The position becomes the first point given, not the line's end or the opposite corner, and a
  // negative x is kept as it is.
  ScrLine(30, 40, 50, 60);
  EXPECT_EQ(ScrState.x, 30);
  EXPECT_EQ(ScrState.y, 40);
  ScrBox(-5, 7, 100, 120, FillOutline);
  EXPECT_EQ(ScrState.x, -5);
  EXPECT_EQ(ScrState.y, 7);
}

TEST_F(ScreenTest, XorBoxTwiceRestoresAndKeepsTheColour) {
  palmtop::Framebuffer before = s.pixels();
  ScrSetColor(1);
  ScrXorBox(3, 4, 300, 150);
  EXPECT_NE(s.pixels(), before);
  ScrXorBox(3, 4, 300, 150);
  EXPECT_EQ(s.pixels(), before);
  EXPECT_EQ(ScrState.colour, 1);
}

TEST_F(ScreenTest, KeyReadSendsTheWholeStateAgain) {
  ScrSelectFont(Font8x8);
  ScrSetRule(RuleXor);
  ScrSetColor(0);
  ScrMoveTo(123, 45);
  ScrSetLineType(LineDotted);
  ScrSetFillMask(&HalfTone);
  s.Run("F3", [&] {
    // Another program changes the service's state while this one waits.
    palmtop::GraphicsState& st = s.session().screen.state;
    // The service has now lost the settings made above; ScrGetKey has to send each of them again
    // from the screen layer's own copy.
    st = palmtop::GraphicsState{};
    st.mode = palmtop::ModeGraphics;
    EXPECT_EQ(ScrGetKey(), 0x3D00);
  });
  EXPECT_EQ(LastKeyChar, 0);
  EXPECT_EQ(LastKeyScan, 0x3D);
  const palmtop::GraphicsState& st = service();
  EXPECT_EQ(st.font, Font8x8);
  EXPECT_EQ(st.rule, RuleXor);
  EXPECT_EQ(st.colour, 0);
  EXPECT_EQ(st.x, 123);
  EXPECT_EQ(st.y, 45);
  EXPECT_EQ(st.lineType, LineDotted);
  EXPECT_EQ(st.fillPattern, HalfTone);
}

TEST_F(ScreenTest, KeyReadRecordsCharacterAndScan) {
  s.Run("\"q\"", [] { EXPECT_EQ(ScrGetKey(), 0x1071); });
  EXPECT_EQ(LastKeyChar, 'q');
  EXPECT_EQ(LastKeyScan, 0x10);
}

TEST_F(ScreenTest, OpenAndCloseRestoreEveryPixelShadowIncluded) {
  palmtop::Framebuffer before = s.pixels();
  struct Case {
    int style;
    int16_t x1, y1, x2, y2;
    std::optional<std::string_view> title;
  };
  // The cases take in windows at the screen's edges, where a shadow would run off the right or the
  // bottom, and one of 2 by 2 pixels without a title, smaller than its own shadow's offsets.
  for (Case c : {Case{0, 100, 50, 550, 150, "Title"}, Case{1, 0, 0, 200, 100, ""},
                 Case{2, 10, 0, 630, 193, "Looksee Help"}, Case{1, 600, 150, 639, 199, "x"},
                 Case{0, 3, 5, 4, 6, std::nullopt}}) {
    ASSERT_EQ(ScrWindowOpen(AppSlot, c.style, c.x1, c.y1, c.x2, c.y2, c.title), 0);
    EXPECT_NE(s.pixels(), before);
    ScrWindowClose(AppSlot);
    EXPECT_EQ(s.pixels(), before) << "style " << c.style << " at " << c.x1 << "," << c.y1;
  }
}

TEST_F(ScreenTest, WindowsOnTwoSlotsCloseInReverseOrder) {
  palmtop::Framebuffer before = s.pixels();
  ASSERT_EQ(ScrWindowOpen(AppSlot, 1, 50, 40, 400, 160), 0);
  palmtop::Framebuffer one = s.pixels();
  ASSERT_EQ(ScrWindowOpen(BarSlot, 0, 0, 9, 633, 28), 0);
  ScrWindowClose(BarSlot);
  // Closing the bar must bring back the picture with the first window still on it, not the one
  // before both.
  EXPECT_EQ(s.pixels(), one);
  ScrWindowClose(AppSlot);
  EXPECT_EQ(s.pixels(), before);
}

TEST_F(ScreenTest, FrameDrawsShadowOutlineAndClearedInside) {
  s.session().screen.pixels.fill(0);
  ScrFrame(0, 100, 50, 200, 100);
  auto at = [&](int x, int y) { return palmtop::PixelAt(s.pixels(), x, y); };
  EXPECT_TRUE(at(100, 50));
  EXPECT_TRUE(at(200, 100));
  EXPECT_FALSE(at(150, 75));
  // Half-tone shadow 6 pixels to the right and 4 below, not under the corner.
  int shadow = 0;
  for (int x = 201; x <= 206; ++x)
    for (int y = 54; y <= 104; ++y) shadow += at(x, y);
  // Six columns by 51 rows, y 54 to 104, are 306 pixels, and the half tone sets half of them: 153.
  EXPECT_EQ(shadow, 6 * 51 / 2);
  EXPECT_FALSE(at(203, 52));
  // Style 2 has no shadow.
  s.session().screen.pixels.fill(0);
  ScrFrame(2, 100, 50, 200, 100);
  for (int x = 201; x <= 206; ++x) EXPECT_FALSE(at(x, 80));
  EXPECT_TRUE(at(112, 75));  // the 13th outline
  EXPECT_FALSE(at(113, 75));
}

TEST_F(ScreenTest, StyleZeroTitleIsCentredInItsInvertedBand) {
  s.session().screen.pixels.fill(0);
  ScrFrame(0, 100, 50, 550, 150, "ABCDEFGHIJKLMNOPQRST");
  // The title is centred in whole character cells: the 450 pixels hold 56 cells of 8, 20 are text,
  // and half of the other 36 is 18 cells or 144 pixels, so it starts at 100 + 144 = 244.
  EXPECT_TRUE(TextShows(Ink(s.pixels()), 244, 52, Font8x8, "ABCDEFGHIJKLMNOPQRST", true));
  EXPECT_EQ(ScrState.font, Font10x11);
}

TEST_F(ScreenTest, StyleOneAndTwoTitlesShowLightOnDark) {
  for (int style : {1, 2}) {
    s.session().screen.pixels.fill(0);
    ScrFrame(style, 10, 0, 630, 193, "Looksee Help");
    // The same reckoning with cells of 10: 62 fit, 12 are text, and half of the other 50 is 250
    // pixels, so the title starts at x 260.
    EXPECT_TRUE(TextShows(Ink(s.pixels()), 10 + 5 * (62 - 12), 2, Font10x11, "Looksee Help", true))
        << "style " << style;
  }
}

TEST_F(ScreenTest, OpenWithoutMemoryDrawsNothingAndItsCloseDoesNothing) {
  palmtop::Framebuffer before = s.pixels();
  s.LimitHeap(1000);  // the window needs (464 / 8) * 107 + 10 bytes
  // 58 * 107 + 10 is 6216 bytes, far over the 1000 allowed, so the open answers 1, and it must
  // find that out before it draws.
  EXPECT_EQ(ScrWindowOpen(AppSlot, 1, 100, 50, 550, 150, "ERROR"), 1);
  EXPECT_FALSE(ScrWindowIsOpen(AppSlot));
  EXPECT_EQ(s.pixels(), before);
  ScrWindowClose(AppSlot);
  EXPECT_EQ(s.pixels(), before);
  s.session().heapLimit = -1;
}

TEST_F(ScreenTest, BarsLeaveTheirRulesAndFont) {
  ScrKeyBar(" Help   File ");
  EXPECT_EQ(ScrState.rule, RuleXor);
  EXPECT_EQ(ScrState.font, Font10x11);
  // Only the first five cells are compared: they cover x 39 to 78, inside the first box, 31 to 88,
  // where the text is simply inverted.
  EXPECT_TRUE(TextShows(Ink(s.pixels()), 39, 191, Font8x8, " Help", true));
  ScrTitleBar(" LOOKSEE ");
  // XOR was still set from the key bar, so RuleReplace here comes from ScrTitleBar.
  EXPECT_EQ(ScrState.rule, RuleReplace);
  EXPECT_EQ(ScrState.font, Font10x11);
  EXPECT_TRUE(TextShows(Ink(s.pixels()), 0, 1, Font8x8, " LOOKSEE ", true));
}

TEST_F(ScreenTest, KeyBarBoxesSitUnderTheFunctionKeys) {
  s.session().screen.pixels.fill(0);
  ScrKeyBar("");
  // The boxes are 58 pixels wide and start 60 apart, which leaves gaps of two, except that the
  // fifth and the ninth start 64 after the one before.
  for (int x : {31, 91, 151, 211, 275, 335, 395, 455, 519, 579}) {
    EXPECT_TRUE(palmtop::PixelAt(s.pixels(), x, 190)) << x;
    EXPECT_TRUE(palmtop::PixelAt(s.pixels(), x + 57, 199)) << x;
    EXPECT_FALSE(palmtop::PixelAt(s.pixels(), x - 1, 195)) << x;
    EXPECT_FALSE(palmtop::PixelAt(s.pixels(), x + 58, 195)) << x;
  }
}

}  // namespace
}  // namespace looksee
