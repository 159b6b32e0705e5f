// The kit's drawing layer against the virtual palmtop's graphics service: the
// shadow, the bracket, image get and put, the text hooks, whole-file loads.

#include "kit/graphics/graphics.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "kit/graphics/memory.h"
#include "kit/kit_session.h"
#include "platform/heap.h"

namespace {

using kittest::KitSession;

// Checks the drawing layer by comparing two copies of the same settings: GrState, the kit's
// shadow, and the state held by the virtual graphics service. Setters are expected to change both.
// Writing to the service alone makes them differ, which shows which kit calls send the settings
// again. Picture tests count or compare pixels instead, and the block tests watch the heap,
// because images and loaded files belong to the caller.
class Graphics : public KitSession {
 protected:
  void SetUp() override {
    KitSession::SetUp();
    ASSERT_EQ(KitStart(1), 1);
  }
  // The service's settings as the shadow records them.
  void ExpectServiceMatchesShadow() {
    const palmtop::GraphicsState& s = screen().state;
    EXPECT_EQ(s.colour, GrState.colour);
    EXPECT_EQ(s.rule, GrState.rule);
    EXPECT_EQ(s.lineType, GrState.lineType);
    EXPECT_EQ(s.font, GrState.font);
    EXPECT_EQ(s.x, GrState.x);
    EXPECT_EQ(s.y, GrState.y);
    EXPECT_EQ(s.fillPattern, GrState.fillMask);
  }
  // Changes the service behind the kit's back and leaves GrState as it was. A later match between
  // the two can then only come from the kit sending its values again.
  void Scramble() {
    palmtop::GraphicsState& s = screen().state;
    s.colour = 0;
    s.rule = 5;
    s.lineType = 0x1234;
    s.font = 0x100C;
    s.x = 99;
    s.y = 77;
    s.fillPattern.fill(0x0F);
  }
};

TEST_F(Graphics, KitStartSetsTheDefaultsInServiceAndShadow) {
  EXPECT_EQ(screen().state.mode, palmtop::ModeGraphics);
  EXPECT_EQ(GrState.colour, 1);
  EXPECT_EQ(GrState.rule, 0);
  EXPECT_EQ(GrState.lineType, 0xFFFF);
  EXPECT_EQ(GrState.font, Font10x11);
  EXPECT_EQ(GrState.x, 0);
  EXPECT_EQ(GrState.y, 0);
  ExpectServiceMatchesShadow();
}

TEST_F(Graphics, EverySetterReachesTheServiceEvenWithAnUnchangedValue) {
  const std::array<uint8_t, 8> halftone = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
  GrSetColor(0);
  GrSetRule(RuleCell);
  GrSetLineType(0x5555);
  GrSetFillMask(halftone);
  GrSelectFont(Font16x12);
  // A position outside the screen has to reach the service unclipped, just as the shadow records
  // it.
  GrMoveTo(-5, 300);
  ExpectServiceMatchesShadow();
  EXPECT_EQ(GrState.fillMask, halftone);

  Scramble();
  const uint32_t before = Calls();
  // Shadow and service both hold colour 0 already, so the value proves nothing and the call count
  // is what shows that the setter went through. The rule was changed to 5 by Scramble, so there
  // the value is enough.
  GrSetColor(0);
  EXPECT_EQ(Calls(), before + 1);
  EXPECT_EQ(screen().state.colour, 0);
  GrSetRule(RuleCell);
  EXPECT_EQ(screen().state.rule, RuleCell);
}

TEST_F(Graphics, OnlyTheOutermostGrEndResendsTheShadow) {
  // This outer bracket holds the nesting above zero through the calls below. GrXorBox and the
  // inner pair therefore end without sending anything, and the scrambled colour 0 survives until
  // the last GrEnd.
  GrBegin();
  GrXorBox(10, 10, 20, 20);  // nested: re-sends nothing at its end
  Scramble();
  const uint32_t before = Calls();
  GrBegin();
  GrEnd();
  EXPECT_EQ(Calls(), before) << "an inner GrEnd called the service";
  EXPECT_EQ(screen().state.colour, 0);
  GrEnd();
  ExpectServiceMatchesShadow();
  EXPECT_EQ(DrawNest, 0);
}

TEST_F(Graphics, XorBoxTwiceRestoresTheScreenAndLeavesTheKitDefaults) {
  GrFillBox(0, 0, 639, 199, 0);
  GrBox(100, 50, 300, 150, BoxSolid);
  // Colour and rule are moved away from the defaults first, so that finding colour 1 and
  // RuleReplace afterwards is the doing of GrXorBox.
  GrSetColor(0);
  GrSetRule(RuleCell);
  const palmtop::Framebuffer before = screen().pixels;
  GrXorBox(50, 20, 200, 120);
  EXPECT_FALSE(screen().pixels == before);
  EXPECT_EQ(GrState.rule, RuleReplace);
  EXPECT_EQ(GrState.colour, 1);
  GrXorBox(50, 20, 200, 120);
  EXPECT_TRUE(screen().pixels == before);
  ExpectServiceMatchesShadow();
}

TEST_F(Graphics, FillBoxInColourZeroClearsAndLeavesColourOne) {
  GrFillBox(0, 0, 639, 199, 1);
  // An inverting rule is left set, to show that the fill does not use it and comes back with
  // RuleReplace.
  GrSetRule(RuleInvert);
  GrFillBox(10, 10, 19, 19, 0);
  EXPECT_EQ(Ink(10, 10, 19, 19), 0);
  // The cleared square is 10 x 10. The 12 x 12 area around it keeps its one-pixel border, 144 -
  // 100 = 44 inked pixels.
  EXPECT_EQ(Ink(9, 9, 20, 20), 12 * 12 - 100);
  EXPECT_EQ(GrState.colour, 1);
  EXPECT_EQ(GrState.rule, RuleReplace);
}

TEST_F(Graphics, GetImageTakesABlockOfTheRectanglesSizeOnlyWhenNoneIsGiven) {
  struct Case {
    int16_t x1, y1, x2, y2;
    std::size_t size;
  };
  // A block is 8 bytes of header plus whole bytes per row: 44 x 32 pixels need 6 x 32 + 8 = 200.
  // Columns 3 to 10 are 8 pixels and take one byte, although they cross a byte boundary on the
  // screen; columns 3 to 11 are 9 pixels and take two.
  for (const Case& c : {Case{5, 5, 5, 5, 9}, Case{0, 0, 43, 31, 200}, Case{0, 0, 639, 199, 16008},
                        Case{3, 0, 10, 0, 9}, Case{3, 0, 11, 0, 10}}) {
    const std::size_t heap = platform::HeapInUse();
    const std::span<uint8_t> image = GrGetImage(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(image.size(), c.size) << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2;
    EXPECT_EQ(platform::HeapInUse(), heap + c.size);
    // The block was allocated for the caller, who has to free it. With a buffer passed in, as
    // below, the result points into that buffer and the heap does not change.
    KitFree(image.data());
  }
  std::vector<uint8_t> mine(200);
  const std::size_t heap = platform::HeapInUse();
  const std::span<uint8_t> got = GrGetImage(0, 0, 43, 31, mine);
  EXPECT_EQ(got.data(), mine.data());
  EXPECT_EQ(platform::HeapInUse(), heap);
}

TEST_F(Graphics, ASavedRectanglePutBackRestoresItExactly) {
  // Slanted lines and text give a pattern in which a shifted or misaligned row would be visible.
  for (int16_t i = 0; i < 40; ++i) GrLine(i, 0, static_cast<int16_t>(90 - i), 60);
  GrWriteText(3, 30, "MOSAK");
  const palmtop::Framebuffer before = screen().pixels;
  const std::span<uint8_t> saved = GrGetImage(0, 0, 100, 70);
  GrFillBox(0, 0, 100, 70, 1);
  GrPutImage(0, 0, RuleReplace, saved);
  KitFree(saved.data());
  EXPECT_TRUE(screen().pixels == before);
}

TEST_F(Graphics, SaveAndRestoreStateRoundTripThroughTheService) {
  GrStateRecord saved;
  GrSaveState(saved);
  GrSetColor(0);
  GrSetRule(RuleInvert);
  GrSelectFont(Font8x8);
  GrMoveTo(12, 34);
  GrRestoreState(saved);
  EXPECT_EQ(GrState.colour, 1);
  EXPECT_EQ(GrState.font, Font10x11);
  EXPECT_EQ(GrState.x, 0);
  ExpectServiceMatchesShadow();
}

TEST_F(Graphics, ModeCallsNeedTheServiceToAnswer) {
  // With the service not resident both mode calls answer 0, and the screen has to stay in graphics
  // mode.
  session().resident = false;
  EXPECT_EQ(GrServicePresent(), 0);
  EXPECT_EQ(GrEnterGraphics(), 0);
  EXPECT_EQ(GrLeaveGraphics(), 0);
  EXPECT_EQ(screen().state.mode, palmtop::ModeGraphics);
  session().resident = true;
  EXPECT_EQ(GrServicePresent(), 1);
  GrLeaveGraphics();
  EXPECT_EQ(screen().state.mode, palmtop::ModeText);
}

TEST_F(Graphics, DefaultTextHooksMeasureByTheFontCell) {
  EXPECT_EQ(TextWidthFn(Font8x8, ""), 0);
  EXPECT_EQ(TextWidthFn(Font8x8, "abcd"), 32);
  EXPECT_EQ(TextWidthFn(Font10x11, "abcd"), 40);
  EXPECT_EQ(FontHeightFn(Font10x11), 11);
  EXPECT_EQ(FontHeightFn(Font16x12), 12);

  GrFillBox(0, 0, 639, 199, 0);
  GrSetColor(1);
  // The result is the width drawn, two cells of 16 = 32, which matches columns 100 to 131 below.
  // The font and rule passed in stay set afterwards.
  EXPECT_EQ(DrawTextFn(100, 50, RuleCell, Font16x12, "MM"), 32);
  EXPECT_GT(Ink(100, 50, 131, 61), 0);
  EXPECT_EQ(Ink(0, 0, 639, 49) + Ink(132, 50, 639, 199), 0) << "text outside its cells";
  EXPECT_EQ(GrState.font, Font16x12);
  EXPECT_EQ(GrState.rule, RuleCell);
  ExpectServiceMatchesShadow();
}

TEST_F(Graphics, TextReachesTheServiceWholeWithoutItsTerminatorInside) {
  GrFillBox(0, 0, 639, 199, 0);
  GrSetColor(1);
  GrSelectFont(Font8x8);
  const std::string text = "ABCDEFGH";
  // The view covers three letters but a 'D' follows them in memory, with no terminator between.
  // Ink from column 24 on would mean that the length was ignored.
  GrWriteText(0, 0, std::string_view(text).substr(0, 3));
  EXPECT_GT(Ink(16, 0, 23, 7), 0);
  EXPECT_EQ(Ink(24, 0, 639, 7), 0) << "wrote past the view's end";
}

TEST_F(Graphics, LoadWholeFileAnswersTheWholeFileOrNothing) {
  struct Case {
    const char* name;
    std::size_t size;
    bool loads;
  };
  // The largest file loaded is 65535 bytes, the most a 16-bit size can express. One byte more is
  // refused whole instead of being cut, and an empty file also counts as nothing.
  for (const Case& c : {Case{"EMPTY.ICN", 0, false}, Case{"THREE.ICN", 3, true},
                        Case{"ICON.ICN", 200, true}, Case{"BIG.ICN", 65535, true},
                        Case{"HUGE.ICN", 65536, false}, Case{"HUGER.ICN", 200000, false}}) {
    std::string bytes(c.size, '\0');
    // Multiplying by 13 makes neighbouring bytes differ, so a part that is lost, repeated or moved
    // changes the comparison.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 13);
    Write(c.name, bytes);
    const std::size_t heap = platform::HeapInUse();
    const std::span<uint8_t> block = LoadWholeFile(std::string("C:\\") + c.name);
    EXPECT_EQ(!block.empty(), c.loads) << c.name;
    if (!block.empty()) {
      EXPECT_EQ(block.size(), c.size);
      EXPECT_EQ(std::string(block.begin(), block.end()), bytes) << c.name;
    }
    // Freed whether or not the load worked. The heap check after it then also covers refused
    // loads, which must not leave a block behind.
    KitFree(block.data());
    EXPECT_EQ(platform::HeapInUse(), heap) << c.name;
  }
  EXPECT_TRUE(LoadWholeFile("C:\\MISSING.ICN").empty());
  EXPECT_TRUE(LoadWholeFile("C:\\").empty());
}

TEST_F(Graphics, LoadWholeFileGivesUpWhenTheHeapIsFullAndTheHookGivesUp) {
  Write("ICON.ICN", std::string(200, 'x'));
  // The hook answers 0, which means give up. The limit leaves 100 bytes free while the file needs
  // 200, so the allocation fails and the load answers an empty block.
  SetMemFailHook([](uint16_t) -> uint16_t { return 0; });
  session().heapLimit = static_cast<int64_t>(platform::HeapInUse() + 100);
  EXPECT_TRUE(LoadWholeFile("C:\\ICON.ICN").empty());
}

TEST_F(Graphics, PutImageNeverReadsPastItsBlock) {
  // A header that claims the whole screen over a block of a few rows.
  std::vector<uint8_t> image = {1, 0, 1, 0, 0x80, 0x02, 200, 0};
  // The header's 0x80, 0x02 is 640 with the low byte first, and 200 is the height. The data covers
  // just two rows of 80 bytes, so 2 x 640 = 1280 pixels are drawn and the other rows stay blank.
  image.resize(8 + 80 * 2, 0xFF);
  GrFillBox(0, 0, 639, 199, 0);
  GrPutImage(0, 0, RuleReplace, image);
  EXPECT_EQ(Ink(0, 0, 639, 1), 1280);
  EXPECT_EQ(Ink(0, 2, 639, 199), 0);
}

}  // namespace
