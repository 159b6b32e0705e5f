// Dialogs of text fields and check boxes, driven by key scripts.

#include <gtest/gtest.h>

#include <string>

#include "browser/screen/dialog.h"
#include "browser/screen/draw.h"
#include "browser/screen/system.h"
#include "browser/screen/windows.h"
#include "support/browser_test.h"

namespace looksee {
namespace {

using browsertest::Ink;
using browsertest::ScriptedSession;
using browsertest::TextShows;
using browsertest::WaitSnapshot;

constexpr int16_t OkX = 200, OkY = 120, CancelX = 350, CancelY = 120;

// The fields and the window belong to the looksee code and not to this class. A test first adds
// its fields, then RunDialog feeds the keys and leaves in waits one snapshot for each key waited
// for, taken before that key acts.
class DialogTest : public testing::Test {
 protected:
  void SetUp() override {
    ScrEnterGraphics();
    ScrSelectFont(Font10x11);
    ScrSetFillMask(&HalfTone);
    // The window comes last, after graphics mode, font and fill mask are set; the result 0 means
    // that it opened.
    ASSERT_EQ(ScrWindowOpen(AppSlot, 1, 10, 30, 620, 170, "Test"), 0);
  }
  void TearDown() override { ScrWindowClose(AppSlot); }

  // A text field of `width` at (20, 60) with its text "Name:"; its text starts at x 81.
  void AddText(int n, int width, std::string_view text = "", int16_t y = 60) {
    DlgAddField(n, DlgTextField, 1, 20, y, static_cast<int16_t>(width), "Name:");
    // The text is set after the field exists, because its width limits how much is kept.
    DlgSetText(n, text);
  }
  int RunDialog(const std::string& script, int count) {
    // DlgRun gives 1 for accepted and 0 for cancelled, so -1 remains only if it never returned,
    // and matches neither.
    int result = -1;
    waits = s.Run(script, [&] { result = DlgRun(count, OkX, OkY, CancelX, CancelY); });
    EXPECT_EQ(s.Overruns(), 0) << script;
    return result;
  }
  bool Marked(const palmtop::Framebuffer& fb, int16_t bx, int16_t by) {
    // A point 4 pixels inside the button's corner is inked only while the button is marked.
    return palmtop::PixelAt(fb, bx + 4, by + 4);
  }

  ScriptedSession s;
  std::vector<WaitSnapshot> waits;
};

// The label starts at x 20 and has 5 characters of 10 pixels; with the gap of 11 the text begins
// at x 81.
constexpr int TextX = 20 + 11 + 10 * 5;

TEST_F(DialogTest, TypingEditsTheTextFromItsEnd) {
  struct Case {
    const char* script;
    const char* start;
    int result;
    const char* text;
  };
  // A cancelled dialog still leaves the edited text in the field: "A" with "xy" typed and ESC
  // gives 0 and "Axy". Callers must look at the result before they use the text.
  const Case cases[] = {
      {"\"DE\" ENTER", "ABC", 1, "ABCDE"},
      {"BKSP \"x\" ENTER", "ABC", 1, "ABx"},
      {"BKSP BKSP BKSP BKSP BKSP \"q\" ENTER", "AB", 1, "q"},  // Backspace at 0 does nothing
      {"\"xy\" ESC", "A", 0, "Axy"},  // Esc cancels in the middle of a text
      {"\"xy\" F9", "A", 0, "Axy"},
      {"\"xy\" F10", "A", 1, "Axy"},
      {"\"x\" 0x1E01 0x0080 0x33E0 0x00FF \"y\" ENTER", "", 1, "xy"},  // control, 80h and up
      {"\"a\" LEFT DEL \"b\" ENTER", "", 1, "ab"},  // extended keys leave and come back
      {"\"a\" 0x0000 \"b\" ENTER", "", 1, "ab"},
      {"C-M \"z\" ENTER", "", 1, "z"},  // Ctrl-M has Enter's character, not its scan code
  };
  for (const Case& c : cases) {
    // Adding field 1 again replaces the one of the pass before, so no text carries over.
    AddText(1, 10, c.start);
    EXPECT_EQ(RunDialog(c.script, 1), c.result) << c.script;
    EXPECT_EQ(DlgText(1), c.text) << c.script;
    EXPECT_EQ(DlgFields[1].length, std::string_view(c.text).size()) << c.script;
  }
}

TEST_F(DialogTest, FullFieldDropsTheCharacterAndStaysTerminated) {
  AddText(1, 40);
  // One character more than the field holds: the 41st is dropped and the terminator stays at index
  // 40.
  std::string typed(41, 'K');
  EXPECT_EQ(RunDialog("\"" + typed + "\" ENTER", 1), 1);
  EXPECT_EQ(DlgText(1), std::string(40, 'K'));
  EXPECT_EQ(DlgFields[1].text[40], '\0');
  // The widest field there is: 62 characters and the terminator.
  AddText(1, 99);
  // A width of 99 is cut to DlgMaxWidth, which leaves room for 62 characters and the terminator.
  EXPECT_EQ(DlgFields[1].width, DlgMaxWidth);
  EXPECT_EQ(RunDialog("\"" + std::string(70, 'w') + "\" ENTER", 1), 1);
  EXPECT_EQ(DlgText(1).size(), 62u);
  EXPECT_EQ(DlgFields[1].text[62], '\0');
}

TEST_F(DialogTest, StartingTextShowsAndTheCursorSitsAtItsEnd) {
  AddText(1, 20, "C:\\ICONS\\");
  RunDialog("\"A\" BKSP BKSP ENTER", 1);
  // Four keys mean four waits: before "A", before each Backspace and before ENTER.
  ASSERT_EQ(waits.size(), 4u);
  EXPECT_TRUE(TextShows(Ink(waits[0].pixels), TextX, 60, Font10x11, "C:\\ICONS\\"));
  // The starting text has 9 characters, so the next cell begins at 81 + 90 = 171, and the cursor
  // stands 2 pixels left of it, at 169.
  int16_t x9 = static_cast<int16_t>(TextX + 90 - 2);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_TRUE(waits[i].cursor.shown) << i;
    EXPECT_EQ(waits[i].cursor.y, 60) << i;
  }
  EXPECT_EQ(waits[0].cursor.x, x9);
  EXPECT_EQ(waits[1].cursor.x, x9 + 10);
  EXPECT_EQ(waits[2].cursor.x, x9);
  EXPECT_EQ(waits[3].cursor.x, x9 - 10);
  // The two blanks at the end matter: they show that the cells of the deleted backslash and of the
  // "A" were really cleared.
  EXPECT_TRUE(TextShows(Ink(waits[3].pixels), TextX, 60, Font10x11, "C:\\ICONS  "));
  EXPECT_FALSE(s.session().screen.cursor.shown);
}

// A field whose frame shows 10 characters and that holds up to 20.
TEST_F(DialogTest, LongerTextScrollsInsideItsFrame) {
  AddText(1, 10);
  // The limit has to be raised before the text is set, or the 12 characters would be cut to the 10
  // of the frame.
  DlgSetLimit(1, 20);
  DlgSetText(1, "ABCDEFGHIJKL");  // 12: its last 10 show
  RunDialog("\"M\" BKSP BKSP BKSP BKSP \"" + std::string(12, 'z') + "\" ENTER", 1);
  // "M", four Backspaces, twelve "z" and ENTER make 18 keys.
  ASSERT_EQ(waits.size(), 18u);
  struct Shown {
    std::size_t wait;
    const char* text;  // the frame's 10 columns and the cursor's cell
    int cursorColumn;
  };
  // After "M" there are 13 characters and the last 10 show. Wait 4 comes after three Backspaces
  // with exactly 10 left; at wait 5 there are 9, so scrolling has ended and the cursor moves back
  // to column 9.
  const Shown shown[] = {
      {0, "CDEFGHIJKL ", 10},  {1, "DEFGHIJKLM ", 10}, {2, "CDEFGHIJKL ", 10},
      {3, "BCDEFGHIJK ", 10},  {4, "ABCDEFGHIJ ", 10}, {5, "ABCDEFGHI  ", 9},
      {17, "zzzzzzzzzz ", 10},
  };
  for (const Shown& w : shown) {
    EXPECT_TRUE(TextShows(Ink(waits[w.wait].pixels), TextX, 60, Font10x11, w.text)) << w.wait;
    EXPECT_EQ(waits[w.wait].cursor.x, TextX + 10 * w.cursorColumn - 2) << w.wait;
  }
  EXPECT_EQ(DlgText(1), "ABCDEFGHI" + std::string(11, 'z')) << "the 21st character is dropped";
  // The frame is the one of 10 columns, whatever the text: nothing right of it.
  auto inkInColumn = [&](int x) {
    int ink = 0;
    for (int y = 58; y <= 72; ++y) ink += palmtop::PixelAt(s.pixels(), x, y) ? 1 : 0;
    return ink;
  };
  // The frame's right edge is at x 192, where more than 5 of the 15 rows looked at must be inked.
  // From 193 to 290, where a frame for 20 characters would reach, there must be nothing.
  EXPECT_GT(inkInColumn(TextX + 1 + 10 * 11), 5);
  for (int x = TextX + 2 + 10 * 11; x < TextX + 10 * 21; ++x) EXPECT_EQ(inkInColumn(x), 0) << x;
}

TEST_F(DialogTest, LimitBelowTheTextCutsItAndKeepsItTerminated) {
  AddText(1, 10, "ABCDEFGHIJ");
  DlgSetLimit(1, 4);
  EXPECT_EQ(DlgText(1), "ABCD");
  // Raising the limit again does not bring back what was cut: "ABCD" stays, and 58 more characters
  // fill the field to 62.
  DlgSetLimit(1, 99);
  EXPECT_EQ(DlgFields[1].width, DlgMaxWidth);
  // The limit changes how much the field holds, not how wide it is drawn.
  EXPECT_EQ(DlgFields[1].columns, 10);
  EXPECT_EQ(RunDialog("\"" + std::string(70, 'w') + "\" ENTER", 1), 1);
  EXPECT_EQ(DlgText(1), "ABCD" + std::string(58, 'w'));
  EXPECT_EQ(DlgFields[1].text[62], '\0');
}

TEST_F(DialogTest, CursorIsShownBeforeEveryKeyTheFieldWaitsFor) {
  AddText(1, 10);
  RunDialog("0x1E01 0x1E01 \"a\" ENTER", 1);  // two ignored keys first
  // The ignored keys count as waits too, so each return to waiting is checked for the cursor.
  ASSERT_EQ(waits.size(), 4u);
  for (const WaitSnapshot& w : waits) EXPECT_TRUE(w.cursor.shown);
  EXPECT_EQ(waits[3].cursor.x, TextX + 10 - 2);
}

TEST_F(DialogTest, EnterAndTabMoveThroughTheFieldsAndTheButtons) {
  struct Case {
    const char* script;
    int result;
    const char* first;
  };
  // TAB goes round in a ring: field 1, field 2, OK, Cancel and field 1 again. ENTER acts on the
  // marked button, while F10 accepts even with Cancel marked and ESC and F9 cancel even with OK
  // marked.
  const Case cases[] = {
      {"ENTER ENTER", 1, ""},    // Enter in the last field accepts at once
      {"TAB TAB ENTER", 1, ""},  // Tab in the last field marks OK and waits
      {"TAB TAB ESC", 0, ""},
      {"TAB TAB F9", 0, ""},
      {"TAB TAB TAB ENTER", 0, ""},  // Cancel marked
      {"TAB TAB TAB ESC", 0, ""},
      {"TAB TAB TAB F10", 1, ""},
      {"TAB TAB TAB TAB \"z\" ENTER ENTER", 1, "z"},   // back to field 1
      {"TAB TAB \"q\" LEFT SPACE BKSP ENTER", 1, ""},  // other keys on a button: ignored
      {"TAB TAB TAB \"q\" HOME ENTER", 0, ""},
      {"TAB F10", 1, ""},
      {"ENTER ESC", 0, ""},
  };
  for (const Case& c : cases) {
    AddText(1, 10);
    AddText(2, 10, "", 90);
    EXPECT_EQ(RunDialog(c.script, 2), c.result) << c.script;
    EXPECT_EQ(DlgText(1), c.first) << c.script;
    EXPECT_EQ(DlgText(2), "") << c.script;
  }
}

TEST_F(DialogTest, ButtonMarksFollowTab) {
  AddText(1, 10);
  // With a single field the ring has three stops, so the third TAB is back in the text.
  RunDialog("TAB TAB TAB ESC", 1);
  ASSERT_EQ(waits.size(), 4u);
  EXPECT_FALSE(Marked(waits[0].pixels, OkX, OkY));
  EXPECT_TRUE(Marked(waits[1].pixels, OkX, OkY));
  EXPECT_FALSE(Marked(waits[1].pixels, CancelX, CancelY));
  // Marking Cancel must also remove the mark from OK.
  EXPECT_FALSE(Marked(waits[2].pixels, OkX, OkY));
  EXPECT_TRUE(Marked(waits[2].pixels, CancelX, CancelY));
  EXPECT_FALSE(Marked(waits[3].pixels, OkX, OkY));  // back in the field, both unmarked
  EXPECT_FALSE(Marked(waits[3].pixels, CancelX, CancelY));
  EXPECT_TRUE(TextShows(Ink(waits[0].pixels), OkX + 29, OkY + 8, Font10x11, "OK"));
  EXPECT_TRUE(TextShows(Ink(waits[0].pixels), CancelX + 11, CancelY + 8, Font10x11, "Cancel"));
  EXPECT_FALSE(palmtop::PixelAt(waits[0].pixels, OkX, OkY));  // rounded corners
  EXPECT_TRUE(palmtop::PixelAt(waits[0].pixels, OkX + 1, OkY));
}

TEST_F(DialogTest, CheckBoxesToggleWithSpace) {
  struct Case {
    const char* script;
    int initial;
    int result;
    int checked;
  };
  const Case cases[] = {
      {"ENTER", 1, 1, 1},  // created checked, left alone
      {"ENTER", 0, 1, 0},
      {"SPACE ENTER", 1, 1, 0},
      {"SPACE SPACE ENTER", 1, 1, 1},
      {"SPACE \"x\" BKSP LEFT ENTER", 0, 1, 1},  // other keys: ignored
      {"SPACE ESC", 0, 0, 1},
      {"SPACE F10", 0, 1, 1},
      {"SPACE F9", 0, 0, 1},
      {"SPACE TAB ENTER", 0, 1, 1},
  };
  for (const Case& c : cases) {
    // A newly opened window for each pass keeps an X drawn in an earlier pass from being taken for
    // the current one.
    ScrWindowClose(AppSlot);
    ASSERT_EQ(ScrWindowOpen(AppSlot, 1, 10, 30, 620, 170, "Test"), 0);
    // For a check box the argument that is the width of a text field carries the starting state, 1
    // for checked.
    DlgAddField(1, DlgCheckBox, 0, 120, 90, static_cast<int16_t>(c.initial), "Reverse video");
    EXPECT_EQ(DlgChecked(1), c.initial);
    EXPECT_EQ(RunDialog(c.script, 1), c.result) << c.script;
    // As with texts, cancelling does not undo the change: SPACE ESC gives 0 with the box checked.
    EXPECT_EQ(DlgChecked(1), c.checked) << c.script;
    // The X is in the box exactly when it is checked.
    EXPECT_EQ(palmtop::PixelAt(s.pixels(), 120 + 7, 88 + 6), c.checked == 1) << c.script;
  }
}

TEST_F(DialogTest, CheckBoxLabelIsInvertedWhileItHasTheKeyboard) {
  DlgAddField(1, DlgCheckBox, 0, 120, 90, 0, "Background");
  AddText(2, 10, "", 120);
  RunDialog("TAB ENTER ESC", 2);
  // TAB leaves the check box and ENTER in the last field accepts, so ESC is never waited for.
  ASSERT_EQ(waits.size(), 2u);
  EXPECT_TRUE(TextShows(Ink(waits[0].pixels), 140, 90, Font10x11, "Background", true, 10));
  EXPECT_FALSE(waits[0].cursor.shown);
  EXPECT_TRUE(TextShows(Ink(waits[1].pixels), 140, 90, Font10x11, "Background"));
  EXPECT_TRUE(waits[1].cursor.shown);
}

}  // namespace
}  // namespace looksee
