// The text field: geometry, the untouched selection, insert and overwrite,
// scrolling, Esc undo, its values, its drawing, and cut, copy and paste
// through the clipboard service in each of its states.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kit/dialogs/controls.h"
#include "kit/dialogs/dialogs.h"
#include "kit/graphics/graphics.h"
#include "kit/keys/keys.h"
#include "kit/windows/ui_session.h"

namespace {

using kittest::BiosBackspace;
using kittest::BiosEnter;
using kittest::BiosEsc;
using kittest::Char;
using kittest::SameScreen;
using kittest::UiSession;

// Builds a dialog holding one text field, sends it keys through the dialog's own procedure and
// then reads the field's state block, the screen or the session's clipboard to see what happened.
// Control, dialog and parameters are members because the dialog keeps pointing at them while it is
// open. Opening the dialog gives the field the focus, so a test starts with the initial text
// selected unless it presses something first. A test that opens a second dialog has to close the
// first, since opening overwrites the only record of its window.
class Field : public UiSession {
 protected:
  void SetUp() override {
    UiSession::SetUp();
    ResetDialogsState();
  }
  void TearDown() override {
    // Some tests close the dialog themselves and one never opens it, so the window pointer decides
    // whether there is still something to close. The close comes before the session ends because
    // the window belongs to that session.
    if (dialog.window != nullptr) DialogClose(dialog);
    ResetDialogsState();
    UiSession::TearDown();
  }
  // One field at client (4, 4) in a dialog at (100, 50); focused and drawn.
  void Make(int16_t width, const char* label, const EditParams* given = nullptr) {
    // Control and dialog start from fresh values on each call, so no state pointer, flag or window
    // from a previous dialog in the same test carries over.
    control = DialogControl{};
    control.x = control.y = 4;
    control.width = width;
    control.label = label;
    control.proc = EditProc;
    control.stateSize = sizeof(EditState);
    if (given != nullptr) control.params = given;
    dialog = Dialog{};
    dialog.width = 300;
    dialog.height = 40;
    dialog.proc = StdDialogProc;
    dialog.controls = {&control, 1};
    dialog.count = 1;
    dialog.initialFocus = 0;
    ASSERT_EQ(DialogInit(dialog), 1);
    ASSERT_EQ(DialogOpen(dialog, 100, 50, nullptr), 1);
  }
  // The negative default width asks for ten characters rather than a number of pixels. The
  // parameters sit in the fixture, not in a local, so the pointer passed on stays valid after this
  // returns.
  void MakeWith(const char* text, int16_t capacity = 20, int16_t width = -10) {
    params.initialText = text;
    params.capacity = capacity;
    Make(width, nullptr, &params);
  }
  EditState& State() { return *static_cast<EditState*>(control.state); }
  std::string Text() { return State().text.data(); }
  // Keys go in at the dialog, not at the field, so the result is the dialog's verdict: DlgContinue
  // when it goes on, DlgCancel when an Esc was left over for it.
  int16_t Key(uint16_t key) { return StdDialogProc(DlgKey, key, {}, dialog); }
  void Type(const std::string& text) {
    for (char c : text) Key(Char(c));
  }
  // Writes the clipboard record directly instead of calling the service, so it works in every
  // clipboard mode. The size leaves out a terminator, and the text has to fit the record's array
  // because no length is checked here.
  void SetClipboard(const std::string& text) {
    palmtop::Clipboard& c = session().clipboard;
    c.hasText = true;
    c.size = static_cast<uint32_t>(text.size());
    std::memcpy(c.text.data(), text.data(), text.size());
  }
  std::string ClipboardText() {
    const palmtop::Clipboard& c = session().clipboard;
    return c.hasText ? std::string(reinterpret_cast<const char*>(c.text.data()), c.size) : "<none>";
  }

  DialogControl control;
  Dialog dialog;
  EditParams params;
};

TEST_F(Field, GeometryFromTheControlWidthOrACharacterCount) {
  // A negative width counts characters: 10 of them in a 10-pixel font give a field of 100 pixels.
  // The label measures 40, four letters, because the '&' mark takes no room here.
  Make(-10, "&Name");
  EXPECT_EQ(State().visible, 10);
  EXPECT_EQ(State().fieldWidth, 100);
  EXPECT_EQ(State().capacity, 9) << "one less than the visible characters";
  EXPECT_EQ(State().labelWidth, 40);
  EXPECT_EQ(State().font, Font10x11);
  DialogClose(dialog);

  // A positive width covers label and field together: 145 - 40 leaves 105 pixels, and 105 / 10
  // shows 10 whole characters.
  Make(145, "&Name");
  EXPECT_EQ(State().fieldWidth, 105);
  EXPECT_EQ(State().visible, 10);
  DialogClose(dialog);

  // Without a label the field gets all 100 pixels, and 100 / 8 shows 12 characters. The capacity
  // of 30 comes from the parameters and is independent of how many characters are visible.
  params = {"hello", 30, Font8x8};
  Make(100, nullptr, &params);
  EXPECT_EQ(State().visible, 12);
  EXPECT_EQ(State().capacity, 30);
  EXPECT_EQ(Text(), "hello");
  DialogClose(dialog);
  EXPECT_EQ(HeapGrowth(), 0u);
}

TEST_F(Field, AFieldWithoutRoomForOneCharacterIsNotCreated) {
  control = DialogControl{};
  // One visible character and no parameters would give a capacity of 1 - 1 = 0, so the field
  // refuses and the whole dialog fails to initialise.
  control.width = -1;
  control.proc = EditProc;
  control.stateSize = sizeof(EditState);
  dialog = Dialog{};
  dialog.proc = StdDialogProc;
  dialog.controls = {&control, 1};
  dialog.count = 1;
  EXPECT_EQ(DialogInit(dialog), 0);
  // This width would be acceptable, which leaves the 4-byte state block as the only reason for the
  // second refusal.
  control.width = -5;
  control.stateSize = 4;
  EXPECT_EQ(DialogInit(dialog), 0) << "a state block too small for the field";
  EXPECT_EQ(HeapGrowth(), 0u);
}

// Opening the dialog focuses the field, which marks its text as untouched and puts the caret after
// it. The first character then replaces all of "abc", so the caret goes from 3 to 1.
TEST_F(Field, GainingTheFocusSelectsAndTheFirstTypedCharacterReplaces) {
  MakeWith("abc");
  EXPECT_EQ(State().untouched, 1);
  EXPECT_EQ(State().cursor, 3);
  EXPECT_EQ(Key(Char('x')), DlgContinue);
  EXPECT_EQ(Text(), "x");
  EXPECT_EQ(State().cursor, 1);
  EXPECT_EQ(State().untouched, 0);
}

TEST_F(Field, MovesKeepTheSelectedTextAndClearTheSelection) {
  for (uint16_t key : {uint16_t{0x4D00}, uint16_t{0x4F00}, uint16_t{0x4700}, uint16_t{0x4B00}}) {
    MakeWith("abc");
    Key(key);
    EXPECT_EQ(Text(), "abc");
    EXPECT_EQ(State().untouched, 0) << std::hex << key;
    Type("Z");
    // If the text were still selected, "Z" would replace it and stand alone. With the selection
    // gone it joins the old text, for example "Zabc" after 0x4700 moved the caret to the start.
    EXPECT_NE(Text(), "Z");
    DialogClose(dialog);
  }
}

TEST_F(Field, BackspaceAndDelReplaceTheSelectionOrRemoveOneCharacter) {
  MakeWith("abc");
  Key(BiosBackspace);
  EXPECT_EQ(Text(), "");
  DialogClose(dialog);
  MakeWith("abcd");
  Key(0x5300);
  EXPECT_EQ(Text(), "");
  DialogClose(dialog);
  MakeWith("abcd");
  // Two steps left bring the caret from 4 to 2. Backspace then removes the 'b' before it and
  // leaves the caret at 1, where Del removes the 'c' after it.
  Key(0x4B00);
  Key(0x4B00);
  Key(BiosBackspace);
  EXPECT_EQ(Text(), "acd");
  EXPECT_EQ(State().cursor, 1);
  Key(0x5300);
  EXPECT_EQ(Text(), "ad");
  Key(0x4F00);
  Key(0x5300);
  EXPECT_EQ(Text(), "ad") << "Del at the end";
  Key(0x4700);
  Key(BiosBackspace);
  EXPECT_EQ(Text(), "ad") << "Backspace at the start";
}

TEST_F(Field, EscUndoesTheChangesSelectedAndASecondEscCancels) {
  MakeWith("abc");
  // The procedure only reports the cancel and the test does not close the dialog, so the same
  // field can go on taking keys below.
  EXPECT_EQ(Key(BiosEsc), DlgCancel) << "nothing to undo: the dialog cancels";
  Type("xy");
  EXPECT_EQ(Key(BiosEsc), DlgContinue);
  EXPECT_EQ(Text(), "abc");
  EXPECT_EQ(State().untouched, 1);
  EXPECT_EQ(Key(BiosEsc), DlgCancel);
}

TEST_F(Field, InsertAndOverwrite) {
  MakeWith("abc");
  Key(0x4700);
  Type("X");
  EXPECT_EQ(Text(), "Xabc");
  // The caret stands at 1, after the "X". Overwriting from there replaces 'a' and 'b' but leaves
  // 'c'. InsertMode is a global rather than part of the field, which is why the test switches it
  // back at the end.
  Key(0x5200);
  EXPECT_EQ(InsertMode, 0);
  Type("YZ");
  EXPECT_EQ(Text(), "XYZc");
  Key(0x4F00);
  Type("W");
  EXPECT_EQ(Text(), "XYZcW") << "overwrite at the end appends";
  Key(0x5200);
  EXPECT_EQ(InsertMode, 1);
}

TEST_F(Field, AFullTextDropsTypedCharactersButUsesTheKey) {
  MakeWith("", 5);
  Type("abcdefg");
  EXPECT_EQ(Text(), "abcde") << "typing fills the whole capacity";
  EXPECT_EQ(StdDialogProc(DlgKey, Char('h'), {}, dialog), DlgContinue);
  Key(0x4700);
  Key(0x5200);
  Type("Q");
  EXPECT_EQ(Text(), "abcde") << "a full text takes no character, even overwriting";
}

// A text set from outside stops one short of what typing can reach: with capacity 6 it keeps five
// characters, both at the start and through SetValue.
TEST_F(Field, InitialAndSetTextsKeepAtMostCapacityLessOne) {
  MakeWith("0123456789", 6);
  EXPECT_EQ(Text(), "01234");
  EXPECT_EQ(DialogSetValue(dialog, 0, SetValue, "abcdefghij"), 1);
  EXPECT_EQ(Text(), "abcde");
  EXPECT_EQ(State().cursor, 5);
  EXPECT_EQ(DialogSetValue(dialog, 0, SetState, int16_t{1}), 0) << "fields have no on/off state";
}

TEST_F(Field, TheCaretStaysInViewAsTheTextScrolls) {
  MakeWith("", 20);
  Type("abcdefghijklmno");
  EXPECT_EQ(State().cursor, 15);
  // Ten cells are visible and the caret needs one of its own, so with the caret at 15 the first
  // shown character is 15 - 10 + 1 = 6.
  EXPECT_EQ(State().scroll, 6);
  Key(0x4700);
  EXPECT_EQ(State().scroll, 0);
  for (int i = 0; i < 9; ++i) Key(0x4D00);
  EXPECT_EQ(State().scroll, 0);
  Key(0x4D00);
  EXPECT_EQ(State().cursor, 10);
  EXPECT_EQ(State().scroll, 1) << "past the last shown character by one";
  Key(0x4F00);
  EXPECT_EQ(State().scroll, 6);
  // Going left, the view stays at 6 until the caret would leave it. The last step takes the caret
  // to 5, and the scroll follows to 5.
  for (int i = 0; i < 10; ++i) Key(0x4B00);
  EXPECT_EQ(State().cursor, 5);
  EXPECT_EQ(State().scroll, 5);
}

// The third argument selects the form of the value: 0 copies the text, 1 hands out the address of
// the field's own buffer, 2 converts to a number. Other forms, or a destination of the wrong type,
// answer 0.
TEST_F(Field, ValuesAsTextAddressAndNumber) {
  MakeWith("  -123x");
  char small[4];
  EXPECT_EQ(DialogGetValue(dialog, 0, 0, std::span<char>(small)), 1);
  EXPECT_STREQ(small, "  -") << "cut to the destination";
  const char* address = nullptr;
  EXPECT_EQ(DialogGetValue(dialog, 0, 1, &address), 1);
  EXPECT_EQ(address, State().text.data());
  int16_t number = 0;
  EXPECT_EQ(DialogGetValue(dialog, 0, 2, &number), 1);
  // The conversion skips leading blanks, takes a sign and stops at the first character that is not
  // a digit. Without digits it gives 0, and a large value wraps to 16 bits: 70000 becomes 4464.
  EXPECT_EQ(number, -123);
  DialogSetValue(dialog, 0, SetValue, "abc");
  DialogGetValue(dialog, 0, 2, &number);
  EXPECT_EQ(number, 0);
  DialogSetValue(dialog, 0, SetValue, "\t+70000");
  DialogGetValue(dialog, 0, 2, &number);
  EXPECT_EQ(number, static_cast<int16_t>(70000 & 0xFFFF));
  EXPECT_EQ(DialogGetValue(dialog, 0, 3, &number), 0);
  EXPECT_EQ(DialogGetValue(dialog, 0, 0, &number), 0) << "the wrong destination";
}

TEST_F(Field, KeysTheFieldDoesNotTakeReachTheDialog) {
  MakeWith("abc");
  for (uint16_t key : {BiosEnter, uint16_t{0x0F09}, uint16_t{0x4800}, uint16_t{0x5000}, KeyF1,
                       uint16_t{0x1E00}, uint16_t{0x0001}}) {
    // The field is called directly here, because through the dialog its KeyUnused answer would be
    // hidden behind whatever the dialog does with the key.
    EXPECT_EQ(EditProc(CtlKey, key, {}, dialog, control), KeyUnused) << std::hex << key;
  }
}

TEST_F(Field, TheDrawingShowsLabelFrameSelectionAndCaret) {
  Clear();
  MakeWith("ab", 20, -10);
  // Text area at client (4, 4): X = 102 + 4, Y = 52 + 4.
  const int a = 106, y = 56;
  EXPECT_EQ(Row(y - 2, a - 2, a + 9), "#.#.#.#.#.#.") << "dotted outline";
  // Untouched: "ab" inverted; the caret block after it; the rest blank.
  EXPECT_EQ(Ink(a + 30, y, a + 99, y + 10), 0);
  // The caret follows two 10-pixel characters, so it starts at a + 20. A full block is 10 x 11 =
  // 110 pixels. The two letter cells hold 220, so inverted text inks more than half of them and
  // plain text less.
  EXPECT_EQ(Ink(a + 20, y, a + 29, y + 10), 110);
  EXPECT_GT(Ink(a, y, a + 19, y + 10), 110);
  Key(0x4F00);  // clears the selection; the caret is a space-wide block at the end
  EXPECT_LT(Ink(a, y, a + 19, y + 10), 110);
  EXPECT_EQ(Ink(a + 20, y, a + 29, y + 10), 110);
  Key(0x5200);
  EXPECT_EQ(Ink(a + 20, y, a + 29, y + 4), 0) << "overwrite: the lower half";
  // Of the 11 rows the overwrite caret fills the lower six, 5 to 10, which is 6 x 10 = 60 pixels.
  EXPECT_EQ(Ink(a + 20, y + 5, a + 29, y + 10), 60);
}

TEST_F(Field, CutCopyAndPasteGoThroughTheClipboard) {
  MakeWith("hello", 9);
  Key(KeyCopy);
  EXPECT_EQ(ClipboardText(), "hello");
  EXPECT_EQ(State().untouched, 1) << "copy keeps the selection";
  Key(KeyCut);
  EXPECT_EQ(Text(), "");
  EXPECT_EQ(State().cursor, 0);
  SetClipboard("pasted text longer than the field");
  Key(KeyPaste);
  EXPECT_EQ(Text(), "pasted t") << "cut to capacity - 1";
  EXPECT_EQ(State().cursor, 8);
  EXPECT_FALSE(session().clipboard.open) << "closed again";
  // An empty text is still a text: paste replaces the whole field with nothing. This differs from
  // hasText being false, where the field keeps what it has.
  SetClipboard("");
  Key(KeyPaste);
  EXPECT_EQ(Text(), "");
}

TEST_F(Field, WithoutATextOnTheClipboardPasteKeepsTheText) {
  MakeWith("keep", 9);
  session().clipboard.hasText = false;
  // Moves the caret to 0 first, so that finding it at 4 afterwards shows that even a paste without
  // text moved it.
  Key(0x4700);
  Key(KeyPaste);
  EXPECT_EQ(Text(), "keep");
  EXPECT_EQ(State().cursor, 4) << "the caret goes to the end";
}

TEST_F(Field, AnAbsentOrBusyClipboardIsLeftAlone) {
  for (palmtop::ClipboardMode mode :
       {palmtop::ClipboardMode::Off, palmtop::ClipboardMode::Iret, palmtop::ClipboardMode::Busy}) {
    SCOPED_TRACE(static_cast<int>(mode));
    MakeWith("field", 9);
    // "board" differs from the field's text, so any write by copy or cut would show. Copy and
    // paste are tried before cut, because cut destroys the text that paste must be seen to keep.
    SetClipboard("board");
    session().clipboardMode = mode;
    Key(KeyCopy);
    EXPECT_EQ(ClipboardText(), "board");
    Key(KeyPaste);
    EXPECT_EQ(Text(), "field");
    Key(KeyCut);
    EXPECT_EQ(Text(), "") << "cut still empties the field";
    EXPECT_EQ(ClipboardText(), "board");
    EXPECT_FALSE(session().clipboard.open);
    DialogClose(dialog);
    session().clipboardMode = palmtop::ClipboardMode::On;
  }
  EXPECT_EQ(HeapGrowth(), 0u);
}

TEST_F(Field, APasteIntoTheSmallestFieldEmptiesIt) {
  // With capacity 1 a paste keeps 1 - 1 = 0 characters, while typing may fill the capacity and so
  // still takes the 'a'.
  MakeWith("", 1);
  SetClipboard("x");
  Key(KeyPaste);
  EXPECT_EQ(Text(), "");
  Type("ab");
  EXPECT_EQ(Text(), "a");
}

}  // namespace
