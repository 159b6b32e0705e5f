// The push button: its rounded outline, the default mark, the focused face,
// the label, and the keys that press it.

#include <gtest/gtest.h>

#include <string>

#include "kit/dialogs/controls.h"
#include "kit/dialogs/dialogs.h"
#include "kit/graphics/graphics.h"
#include "kit/graphics/hotkey.h"
#include "kit/keys/keys.h"
#include "kit/windows/ui_session.h"

namespace {

using kittest::BiosEnter;
using kittest::BiosSpace;
using kittest::Char;
using kittest::SameScreen;
using kittest::UiSession;

// Draws two buttons in a small dialog and checks them pixel by pixel, then checks how they answer
// keys. Make builds and opens the dialog with the first button's flags and the starting focus as
// each test needs them; the second button is the plain one to compare with. Labels are checked by
// drawing the same text alone on a cleared screen and comparing the two pictures. Key hands a key
// straight to StdDialogProc, while DialogStep takes it from the queue.
class Button : public UiSession {
 protected:
  // A test may have closed the dialog itself, which leaves the window null. The dialog goes before
  // the base class takes the session down.
  void TearDown() override {
    if (dialog.window != nullptr) DialogClose(dialog);
    UiSession::TearDown();
  }
  // Two buttons 64 x 19 at client (10, 10) and (90, 10) of a dialog at (0, 0):
  // the first at screen X = 12, Y = 12, X2 = 77, Y2 = 33.
  void Make(uint32_t firstFlags, int16_t focus, const char* label = " &Yes ") {
    for (std::size_t i = 0; i < buttons.size(); ++i) {
      buttons[i] = DialogControl{};
      buttons[i].x = static_cast<int16_t>(10 + 80 * i);
      buttons[i].y = 10;
      buttons[i].width = 64;
      buttons[i].height = 19;
      buttons[i].label = label;
      buttons[i].proc = ButtonProc;
      buttons[i].stateSize = sizeof(ButtonState);
    }
    buttons[0].flags = firstFlags;
    dialog = Dialog{};
    dialog.width = 200;
    dialog.height = 50;
    dialog.proc = StdDialogProc;
    dialog.controls = buttons;
    dialog.count = 2;
    // -1 opens the dialog with no control focused.
    dialog.initialFocus = focus;
    ASSERT_EQ(DialogInit(dialog), 1);
    ASSERT_EQ(DialogOpen(dialog, 0, 0, nullptr), 1);
  }
  int16_t Key(uint16_t key) { return StdDialogProc(DlgKey, key, {}, dialog); }
  std::array<DialogControl, 2> buttons;
  Dialog dialog;
};

TEST_F(Button, APlainButtonHasThinTopAndLeftEdgesThickOnesRightAndBelowAndRoundCorners) {
  Clear();
  // Focus goes to the second button, so the first is drawn with its plain face.
  Make(0, 1);
  // Row takes Y, then the first and last X, both included; a # is an ink pixel.
  EXPECT_EQ(Row(12, 12, 16), "..###");
  EXPECT_EQ(Row(12, 73, 77), "###..");
  EXPECT_EQ(Row(13, 12, 16), ".##..") << "the inner corner's two diagonals";
  EXPECT_EQ(Row(20, 12, 15), "#...");
  EXPECT_EQ(Row(20, 73, 77), "..###");
  EXPECT_EQ(Row(31, 12, 14), "###");
  EXPECT_EQ(Row(32, 12, 14), ".##");
  EXPECT_EQ(Row(33, 12, 15), "..##");
  EXPECT_EQ(Row(33, 74, 77), "##..");
  EXPECT_TRUE(Pixel(74, 13));
  EXPECT_TRUE(Pixel(74, 30));
}

TEST_F(Button, ADefaultButtonHasAThickEdgeAllRound) {
  Clear();
  Make(CtlDefault, -1);
  // The left edge is now three pixels, 12 to 14, as wide as the right one, 75 to 77.
  EXPECT_EQ(Row(20, 12, 16), "###..");
  EXPECT_EQ(Row(20, 73, 77), "..###");
  EXPECT_TRUE(Pixel(40, 13));
  EXPECT_TRUE(Pixel(40, 14));
  EXPECT_FALSE(Pixel(40, 16));
  // X = 112 lies in the second button, whose top edge is only the thin line at Y = 12.
  EXPECT_FALSE(Pixel(112, 13)) << "the mark is the first button's alone";
}

TEST_F(Button, TheFocusedFaceIsInkAndTheLabelIsCentredAndInverted) {
  Clear();
  Make(0, 0);
  EXPECT_EQ(Row(20, 12, 15), "####") << "focused: an ink face";
  EXPECT_EQ(Row(20, 92, 95), "#...") << "the other button is not focused";
  const auto drawn = Snapshot();
  Clear();
  // The second button starts at screen X = 92 and the label 7 pixels further in, at 99. The area
  // compared lies inside the outline, which this second picture lacks.
  DrawHotkeyText(80 + 19, 17, RuleInvert, Font10x11, " &Yes ");
  EXPECT_TRUE(SameScreen(drawn, Snapshot(), 96, 14, 153, 29)) << "the label on a plain face";
  // Tab moves the focus, so the two faces change places.
  Key(0x0F09);
  EXPECT_EQ(Row(20, 12, 15), "#...");
  EXPECT_EQ(Row(20, 92, 95), "####");
}

TEST_F(Button, ASetLabelIsShownButTheHotkeyStaysTheControls) {
  Clear();
  Make(0, 1);
  EXPECT_EQ(DialogSetValue(dialog, 0, SetValue, "Other"), 1);
  const auto drawn = Snapshot();
  Clear();
  DrawHotkeyText(12 + 7, 17, RuleInvert, Font10x11, "Other");
  EXPECT_TRUE(SameScreen(drawn, Snapshot(), 16, 14, 73, 29));
  // A button takes a new label but no state, so this is refused with 0.
  EXPECT_EQ(DialogSetValue(dialog, 0, SetState, int16_t{1}), 0);
  // Both buttons were made with Y as hotkey; now only the first has it, though it shows "Other".
  buttons[1].label = "&No";
  EXPECT_EQ(StdDialogProc(DlgKey, Char('y'), {}, dialog), DlgContinue);
  EXPECT_EQ(DialogFocusIndex(dialog), 0);
  EXPECT_EQ(ReadKey(), KeySpace) << "its hotkey presses it";
  // Closed here and not in TearDown, so that the heap can be measured.
  DialogClose(dialog);
  EXPECT_EQ(HeapGrowth(), 0u);
}

TEST_F(Button, EnterAndSpacePressItOtherKeysAreNotItsOwn) {
  Make(0, 0);
  // Make passed no flags, so the bit was added while the dialog was made.
  EXPECT_NE(buttons[0].flags & CtlPressOnHotkey, 0u);
  EXPECT_EQ(ButtonProc(CtlKey, BiosEnter, {}, dialog, buttons[0]), KeyActivate);
  EXPECT_EQ(ButtonProc(CtlKey, BiosSpace, {}, dialog, buttons[0]), KeyActivate);
  EXPECT_EQ(ButtonProc(CtlKey, KeyEnter, {}, dialog, buttons[0]), KeyActivate);
  EXPECT_EQ(ButtonProc(CtlKey, Char('y'), {}, dialog, buttons[0]), KeyUnused);
  EXPECT_EQ(ButtonProc(CtlKey, KeyF10, {}, dialog, buttons[0]), KeyUnused);
  EXPECT_EQ(ButtonProc(CtlGet, 0, {}, dialog, buttons[0]), 0);
  Keys({BiosSpace});
  // The result is the pressed button's index, here 0.
  EXPECT_EQ(DialogStep(dialog, nullptr), 0);
}

}  // namespace
