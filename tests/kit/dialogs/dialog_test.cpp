// The dialog engine's message protocol and StdDialogProc's behaviour, with
// controls of the test's own that record what they are sent and answer as
// the test tells them.

#include "kit/dialogs/dialogs.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "kit/dialogs/controls.h"
#include "kit/graphics/memory.h"
#include "kit/keys/keys.h"
#include "kit/windows/ui_session.h"

namespace {

using kittest::BiosEnter;
using kittest::BiosEsc;
using kittest::BiosSpace;
using kittest::BiosTab;
using kittest::Char;
using kittest::UiSession;

// What a recording control does; indexed like the dialog's controls.
struct Behaviour {
  // Answer to CtlCreate; 0 makes DialogInit stop and fail.
  int16_t create = 1;
  int16_t focus = 1;    // answer to CtlFocus
  int16_t unfocus = 1;  // answer to CtlUnfocus
  // KeyUnused hands the key on to the dialog, KeyUsed ends it there, KeyActivate presses the
  // control and KeyPick selects it in its group.
  int16_t key = KeyUnused;
  // Answer to CtlDestroy; 0 stops the closing before the controls after it are asked.
  int16_t destroy = 1;
  int16_t set = 1;
};
// Global, because Recorder is a plain function and has nowhere else to find its orders; Reset puts
// the defaults back.
std::array<Behaviour, 6> Behaviours;
std::vector<std::string> Log;

// Writes each message to Log and answers from Behaviours. The index comes from the control's place
// in the dialog's array, so the control must be an element of that array and not a copy.
int16_t Recorder(uint16_t message, int32_t a, const DlgData& b, Dialog& dialog, DialogControl& c) {
  const auto index = static_cast<std::size_t>(&c - dialog.controls.data());
  // Indexed by the message number, so the order must follow that of the message constants.
  static const char* names[] = {"create", "draw",    "set", "key",
                                "focus",  "unfocus", "get", "destroy"};
  std::string line = std::string(names[message]) + " " + std::to_string(index);
  if (message == CtlCreate || message == CtlSet) line += " " + std::to_string(a);
  // A set message is logged as "set index what=value". The value must be an int16_t, or std::get
  // throws.
  if (message == CtlSet) line += "=" + std::to_string(std::get<int16_t>(b));
  Log.push_back(line);
  const Behaviour& be = Behaviours[index];
  switch (message) {
    case CtlCreate:
      return be.create;
    case CtlDraw:
      return 1;
    case CtlFocus:
      return be.focus;
    case CtlUnfocus:
      return be.unfocus;
    case CtlKey:
      return be.key;
    case CtlSet:
      return be.set;
    case CtlDestroy:
      return be.destroy;
    default:
      return 0;
  }
}

// Holds up to six recording controls and a dialog that uses the first count of them. Tests change
// Behaviours or the controls, send keys and compare Log, where the order of messages matters as
// much as their content.
class Dialogs : public UiSession {
 protected:
  void SetUp() override {
    UiSession::SetUp();
    Reset();
  }
  // Also called between the cases of a table. An open dialog must be closed first, as its window
  // pointer is overwritten here.
  void Reset() {
    Behaviours = {};
    Log.clear();
    for (DialogControl& c : controls) c = DialogControl{};
    for (std::size_t i = 0; i < controls.size(); ++i) {
      controls[i].x = static_cast<int16_t>(4 + 40 * i);
      controls[i].proc = Recorder;
    }
    dialog = Dialog{};
    dialog.width = 300;
    dialog.height = 80;
    dialog.proc = StdDialogProc;
    dialog.controls = controls;
  }
  void TearDown() override {
    if (dialog.window != nullptr) DialogClose(dialog);
    UiSession::TearDown();
  }
  // Creates and opens a dialog of n recording controls.
  void Open(int16_t n, int16_t focus = 0) {
    dialog.count = n;
    dialog.initialFocus = focus;
    ASSERT_EQ(DialogInit(dialog), 1);
    ASSERT_EQ(DialogOpen(dialog, 100, 50, "T"), 1);
    // Drops the create, draw and first focus messages, so that a test sees only what it causes
    // itself.
    Log.clear();
  }
  // Bypasses the key queue, so the result is that of this one key.
  int16_t Key(uint16_t key) { return StdDialogProc(DlgKey, key, {}, dialog); }

  std::array<DialogControl, 6> controls;
  Dialog dialog;
};

TEST_F(Dialogs, InitCreatesInOrderWithTheFocusMarkAndDrawFocusesLast) {
  dialog.count = 3;
  dialog.initialFocus = 1;
  EXPECT_EQ(DialogInit(dialog), 1);
  EXPECT_EQ(dialog.focus, 1);
  EXPECT_EQ(DialogOpen(dialog, 10, 10, nullptr), 1);
  // The number after "create 1" is 1 because that control is to have the focus. The focus message
  // itself waits until everything is drawn.
  const std::vector<std::string> want = {"create 0 0", "create 1 1", "create 2 0", "draw 0",
                                         "draw 1",     "draw 2",     "focus 1"};
  EXPECT_EQ(Log, want);
  ASSERT_NE(dialog.window, nullptr);
  // 10 + 300 across and 10 + 80 down.
  EXPECT_EQ(dialog.window->x2, 310);
  EXPECT_EQ(dialog.window->y2, 90);
  EXPECT_EQ(dialog.window->style, WinStyleDialog);
}

TEST_F(Dialogs, ACreationThatFailsStopsInit) {
  Behaviours[1].create = 0;
  dialog.count = 3;
  dialog.initialFocus = 0;
  EXPECT_EQ(DialogInit(dialog), 0);
  // Control 2 gets no message at all.
  const std::vector<std::string> want = {"create 0 1", "create 1 0"};
  EXPECT_EQ(Log, want);
}

struct KeyCase {
  const char* what;
  int16_t controls;
  uint16_t key;
  int16_t result;
};

TEST_F(Dialogs, TheDialogsOwnKeys) {
  const KeyCase cases[] = {
      {"no controls: Enter accepts", 0, BiosEnter, DlgOk},
      {"no controls: Esc cancels", 0, BiosEsc, DlgCancel},
      {"no controls: F9 cancels", 0, KeyF9, DlgCancel},
      {"no controls: F10 accepts", 0, KeyF10, DlgOk},
      {"no controls: Tab goes on", 0, BiosTab, DlgContinue},
      {"no controls: another key is not used", 0, Char('x'), DlgIgnored},
      {"controls: F9", 2, KeyF9, DlgCancel},
      {"controls: F10", 2, KeyF10, DlgOk},
      {"controls, none default: Enter moves on", 2, BiosEnter, DlgContinue},
      {"controls, none cancel: Esc cancels", 2, BiosEsc, DlgCancel},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    // With no controls there is nothing to focus, hence -1.
    Open(c.controls, c.controls > 0 ? 0 : -1);
    EXPECT_EQ(Key(c.key), c.result);
    if (c.key == BiosEnter && c.controls > 0) {
      // DlgContinue alone would not show that Enter did anything, so the move from 0 to 1 is
      // checked too.
      EXPECT_EQ(dialog.focus, 1) << "as Tab";
    }
    DialogClose(dialog);
  }
}

TEST_F(Dialogs, FocusMovesForwardAndBackWrappingAndArrowsPickInTheGroup) {
  Open(4);
  EXPECT_EQ(Key(BiosTab), DlgContinue);
  EXPECT_EQ(dialog.focus, 1);
  // Down and then right each go one forward, from 1 to 3.
  Key(0x5000);
  Key(0x4D00);
  EXPECT_EQ(dialog.focus, 3);
  Key(BiosTab);
  EXPECT_EQ(dialog.focus, 0) << "wraps";
  // Shift+Tab goes back, from 0 round to the last control; up and left below then step from 3 to
  // 1.
  Key(0x0F00);
  EXPECT_EQ(dialog.focus, 3);
  Key(0x4800);
  Key(0x4B00);
  EXPECT_EQ(dialog.focus, 1);

  // The low bits of the flags number a control's group; 0 and 2 now share group 1, while 3 is in
  // group 2.
  controls[0].flags = 1;
  controls[2].flags = 1;
  controls[3].flags = 2;
  Log.clear();
  Key(0x5000);  // to 2, in group 1 with 0
  // The key is offered to the focused control first. After the move the other member of the group
  // is cleared and then the new one set.
  const std::vector<std::string> want = {"key 1", "unfocus 1", "focus 2", "set 0 1=0", "set 2 1=1"};
  EXPECT_EQ(Log, want);
  Log.clear();
  Key(BiosTab);  // Tab moves without picking
  EXPECT_EQ(Log, (std::vector<std::string>{"key 2", "unfocus 2", "focus 3"}));
}

TEST_F(Dialogs, TheFocusSkipsControlsThatRefuseItAndStaysWithOneThatWillNotLeave) {
  Open(4);
  Behaviours[1].focus = 0;
  Behaviours[2].focus = 0;
  // From 0 the focus passes over 1 and 2, which refuse, and lands on 3.
  Key(BiosTab);
  EXPECT_EQ(dialog.focus, 3);
  Behaviours[3].unfocus = 0;
  // Tab counts as handled even when the focus cannot leave; the hotkey below, equally refused, is
  // reported as ignored.
  EXPECT_EQ(Key(BiosTab), DlgContinue);
  EXPECT_EQ(dialog.focus, 3);
  controls[0].label = "&Go";
  EXPECT_EQ(Key(Char('g')), DlgIgnored) << "a hotkey cannot take the focus away";
  EXPECT_EQ(dialog.focus, 3);

  Behaviours[3].unfocus = 1;
  // Control 3 refuses as well, although it had the focus, so it cannot be given back.
  for (Behaviour& b : Behaviours) b.focus = 0;
  Key(BiosTab);
  EXPECT_EQ(dialog.focus, -1) << "nobody takes it";
  Behaviours[2].focus = 1;
  Log.clear();
  Key(0x0F00);
  EXPECT_EQ(dialog.focus, 2) << "back from no focus starts at the last";
  // The search begins at 3, which still refuses, and goes down to 2.
  EXPECT_EQ(Log, (std::vector<std::string>{"focus 3", "focus 2"}));
  Behaviours[0].focus = 1;
  // Set by hand, so no unfocus message appears in the log.
  dialog.focus = -1;
  Log.clear();
  Key(BiosTab);
  EXPECT_EQ(Log, (std::vector<std::string>{"focus 0"}))
      << "forward from no focus starts at the first";
}

TEST_F(Dialogs, AFocusThatIsRefusedGoesBackToTheOldControl) {
  Open(2);
  Behaviours[1].focus = 0;
  EXPECT_EQ(DialogFocus(dialog, 1), 0);
  EXPECT_EQ(DialogFocusIndex(dialog), 0);
  // The old control is left before the new one is asked, so it needs a focus message of its own to
  // get the focus back.
  EXPECT_EQ(Log, (std::vector<std::string>{"unfocus 0", "focus 1", "focus 0"}));
}

TEST_F(Dialogs, KeysTheFocusedControlUsesNeverReachTheDialog) {
  Open(2);
  controls[1].label = "&Hot";
  Behaviours[0].key = KeyUsed;
  // H is the hotkey of control 1, but the focused control has used the key and the focus stays.
  EXPECT_EQ(Key(Char('h')), DlgContinue);
  EXPECT_EQ(dialog.focus, 0);
  Behaviours[0].key = KeyActivate;
  EXPECT_EQ(Key(BiosSpace), 0) << "pressed: the control's index";
  Behaviours[0].key = KeyPick;
  controls[0].flags = 3;
  Log.clear();
  // Picking selects the control in its group and does not end the dialog.
  EXPECT_EQ(Key(BiosSpace), DlgContinue);
  EXPECT_EQ(Log.back(), "set 0 1=1");
}

TEST_F(Dialogs, HotkeysMatchEitherCaseAndAltAndTheFirstControlWins) {
  controls[1].label = "&Apply";
  controls[2].label = "&apple";
  controls[3].label = "no mark";
  controls[4].label = "&7";
  Open(5);
  // Controls 1 and 2 both have A as hotkey, in different case; the lower index wins.
  EXPECT_EQ(Key(Char('a')), DlgContinue);
  EXPECT_EQ(dialog.focus, 1);
  dialog.focus = 0;
  EXPECT_EQ(Key(0x1E00), DlgContinue) << "Alt+A";
  EXPECT_EQ(dialog.focus, 1);
  EXPECT_EQ(Key(0x7E00), DlgContinue) << "Alt+7";
  EXPECT_EQ(dialog.focus, 4);
  // Without an ampersand a label has no hotkey, not even its first letter.
  EXPECT_EQ(Key(Char('n')), DlgIgnored);
  EXPECT_EQ(KeyStack.top, -1) << "no press without CtlPressOnHotkey";
  controls[1].flags = CtlPressOnHotkey;
  Key(Char('A'));
  // A top of 0 means exactly one key is waiting: the space that presses the control.
  ASSERT_EQ(KeyStack.top, 0);
  EXPECT_EQ(ReadKey(), KeySpace);
}

TEST_F(Dialogs, EnterAndEscGoToTheDefaultAndCancelControls) {
  controls[1].flags = CtlDefault;
  controls[2].flags = CtlCancel;
  Open(3);
  EXPECT_EQ(Key(BiosEnter), DlgContinue);
  EXPECT_EQ(dialog.focus, 1);
  // The dialog does not press the control itself; it moves the focus and leaves an Enter for the
  // control to handle at the next read.
  EXPECT_EQ(ReadKey(), KeyEnter) << "Enter queued for the default control";
  EXPECT_EQ(Key(BiosEsc), DlgContinue);
  EXPECT_EQ(dialog.focus, 2);
  EXPECT_EQ(ReadKey(), KeyEnter);
  // The focus is on 2 after Esc. As 2 will not let go, the default control 1 cannot be reached.
  Behaviours[2].unfocus = 0;
  EXPECT_EQ(Key(BiosEnter), DlgIgnored) << "a refused default";
}

TEST_F(Dialogs, EscWithACancelButtonEndsWithItsIndex) {
  std::array<DialogControl, 2> buttons;
  for (int i = 0; i < 2; ++i) {
    buttons[static_cast<std::size_t>(i)].x = static_cast<int16_t>(10 + 80 * i);
    buttons[static_cast<std::size_t>(i)].width = 60;
    buttons[static_cast<std::size_t>(i)].height = 19;
    buttons[static_cast<std::size_t>(i)].proc = ButtonProc;
    buttons[static_cast<std::size_t>(i)].stateSize = sizeof(ButtonState);
  }
  buttons[1].flags = CtlCancel;
  // The dialog refers to this local array, so it must be closed before the test ends.
  dialog.controls = buttons;
  dialog.count = 2;
  dialog.initialFocus = 0;
  ASSERT_EQ(DialogInit(dialog), 1);
  ASSERT_EQ(DialogOpen(dialog, 50, 50, nullptr), 1);
  Keys({BiosEsc});
  // One step is enough: Esc focuses the cancel button and queues Enter, the loop reads that Enter,
  // and the button answers with its index, 1.
  EXPECT_EQ(DialogStep(dialog, nullptr), 1);
  EXPECT_EQ(DialogClose(dialog), 1);
  EXPECT_EQ(HeapGrowth(), 0u);
}

TEST_F(Dialogs, StepWithAndWithoutKeyOut) {
  Open(2);
  Keys({Char('x'), BiosTab, KeyF10});
  uint16_t key = 0;
  // With keyOut the step returns after one key, even an unused one, and says which it was.
  EXPECT_EQ(DialogStep(dialog, &key), DlgIgnored);
  EXPECT_EQ(key, Char('x'));
  // Tab gives only DlgContinue, so the step reads on and F10 ends it.
  EXPECT_EQ(DialogStep(dialog, nullptr), DlgOk) << "without keyOut only a final result returns";
  EXPECT_EQ(Pending(), 0);

  dialog.flags = DlgPoll;
  // Not zero beforehand, so that the check below proves the step cleared it.
  key = 0x1234;
  EXPECT_EQ(DialogStep(dialog, &key), DlgContinue) << "poll mode, idle keyboard";
  EXPECT_EQ(key, 0);
  // Polling also returns without keyOut; otherwise the step would wait for a final result.
  EXPECT_EQ(DialogStep(dialog, nullptr), DlgContinue);
  Keys({KeyF9});
  EXPECT_EQ(DialogStep(dialog, nullptr), DlgCancel);
}

TEST_F(Dialogs, DestroyStopsAtARefusalAndReleasesTheExtraBlockEitherWay) {
  Open(3);
  dialog.extra = KitAlloc(100);
  Behaviours[1].destroy = 0;
  EXPECT_EQ(DialogClose(dialog), 0);
  // Control 1 refuses, so control 2 is not asked; yet the window and the extra block are gone.
  EXPECT_EQ(Log, (std::vector<std::string>{"destroy 0", "destroy 1"}));
  EXPECT_EQ(dialog.window, nullptr);
  EXPECT_EQ(dialog.extra, nullptr);
  EXPECT_EQ(HeapGrowth(), 0u);
}

TEST_F(Dialogs, AnUnknownMessageAnswersZero) {
  Open(1);
  EXPECT_EQ(StdDialogProc(9, 0, {}, dialog), 0);
}

// An Alt key's code has the scan code in its high byte and 0 in the low one. Letters follow their
// place on the keyboard, not the alphabet, and the digits run from 1 at 0x78 to 9 at 0x80, with 0
// after them at 0x81. What is neither letter nor digit gives 0.
TEST(AltKeyCode, LettersDigitsAndTheRest) {
  EXPECT_EQ(AltKeyCode('a'), 0x1E00);
  EXPECT_EQ(AltKeyCode('A'), 0x1E00);
  EXPECT_EQ(AltKeyCode('z'), 0x2C00);
  EXPECT_EQ(AltKeyCode('M'), 0x3200);
  EXPECT_EQ(AltKeyCode('Q'), 0x1000);
  EXPECT_EQ(AltKeyCode('0'), 0x8100);
  EXPECT_EQ(AltKeyCode('1'), 0x7800);
  EXPECT_EQ(AltKeyCode('9'), 0x8000);
  EXPECT_EQ(AltKeyCode('-'), 0);
  EXPECT_EQ(AltKeyCode(0x13), 0);
  EXPECT_EQ(AltKeyCode(0xE9), 0);
}

}  // namespace
