// The message box: the "Delete Icon ?" box pixel for pixel, its keys,
// the body and button syntax with its limits and bad input, the text field
// path, and the function-key bar strip saved and put back.

#include "kit/dialogs/query.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kit/bars/bars.h"
#include "kit/dialogs/controls.h"
#include "kit/graphics/graphics.h"
#include "kit/graphics/hotkey.h"
#include "kit/keys/keys.h"
#include "kit/windows/ui_session.h"

namespace {

using kittest::BiosEnter;
using kittest::BiosEsc;
using kittest::BiosSpace;
using kittest::BiosTab;
using kittest::Char;
using kittest::SameScreen;
using kittest::UiSession;

// The ten function-key fields of two screens are the same.
testing::AssertionResult SameKeyFields(const palmtop::Framebuffer& got,
                                       const palmtop::Framebuffer& want) {
  // Only the ten fields are compared, so whatever lies between them or elsewhere on the screen may
  // differ. The right edge is left + KeyFieldWidth - 1 because the compared bounds are inclusive.
  // The first field that differs ends the search and is named in the failure.
  for (int16_t left : KeyFieldLeft) {
    testing::AssertionResult same =
        SameScreen(got, want, left, KeyBarTop, left + KeyFieldWidth - 1, KeyBarBottom);
    if (!same) return same << " in the field at x = " << left;
  }
  return testing::AssertionSuccess();
}

// Runs message boxes on a virtual screen. A box returns only once a key ends it, so the tests
// queue its keys beforehand, or let Drive feed them and collect one picture of the screen per key.
class Query : public UiSession {
 protected:
  void SetUp() override {
    UiSession::SetUp();
    ResetDialogsState();
  }
  // A gallery-like screen under the box: noise, and a key bar of its own.
  void Background() {
    // Noise under the box makes every pixel that is not put back show up in a later comparison,
    // which a blank background would hide.
    Noise();
    DrawKeyLabels({"Help", "New", "Edit", "Delete", "Rescan", "Locate", "Browse", "Icnsver",
                   nullptr, "Quit"});
  }
  // The text goes in as the argument of "%s", so the bars in it are split after formatting and
  // percent signs in it are not read as formats. The empty span means a box without a text field.
  int16_t Run(std::initializer_list<uint16_t> keys, const char* title, const char* format,
              const char* buttons) {
    Keys(keys);
    const int16_t r = QueryBox(title, "%s", {}, buttons, format);
    // An empty queue shows that the box ended on the last key given and not on an earlier one.
    EXPECT_EQ(Pending(), 0) << "keys left unread";
    return r;
  }
};

// The "Delete Icon ?" box drawn by hand from its geometry: the window
// (248, 69)-(392, 130) in style 82, buttons 64 x 19 at client (4, 19) and
// (72, 19), Yes the default and focused, the body line " ", and the bar
// labels Yes, No, Cancel and OK above F3, F6, F9 and F10. Answers the
// screen with it drawn and leaves the screen as it was.
palmtop::Framebuffer HandDrawnDeleteBox(palmtop::Screen& screen) {
  const palmtop::Framebuffer under = screen.pixels;
  // The corners give a width of 392 - 248 = 144 and a height of 130 - 69 = 61, the same sizes the
  // test later expects from QueryDialog.
  Window* w = WindowOpen(WinStyleDialog, 248, 69, 392, 130, "Delete Icon ?");
  std::array<DialogControl, 2> buttons;
  const char* labels[] = {" &Yes ", " &No  "};
  for (std::size_t i = 0; i < 2; ++i) {
    // Each button is 64 wide with a gap of 4, so the second starts at 4 + 68 = 72.
    buttons[i].x = static_cast<int16_t>(4 + 68 * i);
    buttons[i].y = 19;
    buttons[i].width = 64;
    buttons[i].height = 19;
    buttons[i].label = labels[i];
    buttons[i].proc = ButtonProc;
    buttons[i].stateSize = sizeof(ButtonState);
  }
  buttons[0].flags = CtlDefault;
  Dialog d;
  d.proc = StdDialogProc;
  d.controls = buttons;
  d.count = 2;
  d.initialFocus = 0;
  // The window is already open and is handed to the dialog by hand. DialogInit then only has to
  // set up the controls, and drawing is asked for separately.
  d.window = w;
  DialogInit(d);
  StdDialogProc(DlgDraw, 0, {}, d);
  WindowText(w, 4, 4, " ");
  DrawKeyLabels(
      {nullptr, nullptr, "Yes", nullptr, nullptr, "No", nullptr, nullptr, "Cancel", "OK"});
  const palmtop::Framebuffer drawn = screen.pixels;
  // The controls live in a local array, so the dialog has to be torn down before this function
  // returns, and before its window goes.
  StdDialogProc(DlgDestroy, 0, {}, d);
  WindowClose(w);
  // Closing the window does not undo the key labels, which were drawn straight onto the screen, so
  // the saved pixels are put back whole.
  screen.pixels = under;
  return drawn;
}

TEST_F(Query, TheDeleteQuestionIsACentredBoxWithYesFocusedPixelForPixel) {
  Background();
  const auto before = Snapshot();
  // The expected picture is drawn over the same noise as the real box, so the comparison covers
  // the entire screen and not only the window.
  const auto want = HandDrawnDeleteBox(screen());
  int answer = -1;
  // Drive takes its picture while the box waits for F10, which is the moment when the box is
  // complete and Yes has the focus.
  const auto shots = Drive([&] { answer = AskYesNo("Delete Icon ?"); }, {KeyF10});
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_TRUE(SameScreen(shots[0], want));
  EXPECT_TRUE(Pixel(248, 69));
  EXPECT_EQ(answer, 1) << "F10 counts as yes";
  EXPECT_EQ(QueryDialog.width, 144);
  EXPECT_EQ(QueryDialog.height, 61);
  EXPECT_TRUE(SameScreen(Snapshot(), before)) << "the box and the bar strip are put back";
  EXPECT_EQ(HeapGrowth(), 0u);
}

struct YesNoCase {
  const char* what;
  std::initializer_list<uint16_t> keys;
  int answer;
};

// The answer 0 stands for No as well as for cancelling, so the F9 and Esc rows look the same as a
// pressed No. The last row ends with F6 because the keys before it must leave the box open.
TEST_F(Query, TheKeysOfAYesNoBox) {
  const YesNoCase cases[] = {
      {"Enter presses the focused default", {BiosEnter}, 1},
      {"Space too", {BiosSpace}, 1},
      {"Tab then Enter", {BiosTab, BiosEnter}, 0},
      {"Right then Space", {0x4D00, BiosSpace}, 0},
      {"Right twice wraps", {0x4D00, 0x4D00, BiosEnter}, 1},
      {"Left wraps back", {0x4B00, BiosEnter}, 0},
      {"a hotkey presses its button", {Char('n')}, 0},
      {"in either case", {Char('Y')}, 1},
      {"Alt with it", {0x3100}, 0},
      {"F3 is Yes", {KeyF3}, 1},
      {"F6 is No", {KeyF6}, 0},
      {"F9 cancels", {KeyF9}, 0},
      {"Esc cancels", {BiosEsc}, 0},
      {"F10 accepts", {KeyF10}, 1},
      {"other keys do nothing", {Char('x'), KeyF1, 0x5000, KeyF6}, 0},
  };
  for (const YesNoCase& c : cases) {
    SCOPED_TRACE(c.what);
    Keys(c.keys);
    EXPECT_EQ(AskYesNo("Delete Icon ?"), c.answer);
    EXPECT_EQ(Pending(), 0);
  }
  EXPECT_EQ(HeapGrowth(), 0u);
}

TEST_F(Query, ABoxOfNeitherButtonsNorFieldOnlyEnds) {
  EXPECT_EQ(Run({BiosEnter}, "T", "body", nullptr), DlgOk);
  EXPECT_EQ(Run({KeyF10}, "T", "body", nullptr), DlgOk);
  EXPECT_EQ(Run({BiosEsc}, "T", "body", nullptr), DlgCancel);
  // 'x', F3 and Tab have nothing to act on in a box without controls or bindings. The box stays
  // open until F9 cancels it.
  EXPECT_EQ(Run({Char('x'), KeyF3, BiosTab, KeyF9}, "T", "body", nullptr), DlgCancel);
  EXPECT_EQ(QueryDialog.count, 0);
  EXPECT_EQ(Run({BiosEnter}, nullptr, nullptr, nullptr), DlgOk) << "nothing at all";
}

TEST_F(Query, BodyLinesAndButtonsPastTheirLimitsAreDropped) {
  // Twelve lines are cut to ten and seven buttons to five. The height is then 150 for the lines,
  // 15 for the title, 23 for the button row and 8 for the frame: 196, within the screen's 200
  // rows.
  EXPECT_EQ(Run({BiosEnter}, "T", "1|2|3|4|5|6|7|8|9|10|11|12", "A|B|C|D|E|F [F2]|G"), 0);
  EXPECT_EQ(QueryDialog.count, 5);
  EXPECT_EQ(QueryDialog.height, 15 * 10 + 15 + 23 + 8);
  // Had the sixth button been bound, F2 would have ended the box with 5. Instead F2 does nothing
  // and Enter presses the first button.
  EXPECT_EQ(Run({KeyF2, BiosEnter}, "T", "x", "A|B|C|D|E|F [F2]"), 0)
      << "a sixth button is not bound";
  EXPECT_EQ(Run({BiosEnter}, "T", "", ""), DlgOk) << "empty body and buttons";
  EXPECT_EQ(QueryDialog.count, 0);
}

TEST_F(Query, FunctionKeyBindingsAndTheirLabels) {
  const char* buttons = "&One [F2]|T&wo [F4:Second]|Three[F2]|&Four[F9]";
  Background();
  const auto before = Snapshot();
  const auto shots = Drive([&] { QueryBox("T", "x", {}, buttons); }, {KeyF2});
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_EQ(QueryDialog.count, 4);
  // F2 bound twice (the later wins), F4 with its own label, F9 taken from
  // the engine's Cancel, F10 still OK.
  Clear();
  // The expected bar is drawn on a cleared screen and compared by its fields alone, as the box
  // covers other parts of the picture.
  DrawKeyLabels(
      {nullptr, "Three", nullptr, "Second", nullptr, nullptr, nullptr, nullptr, "Four", "OK"});
  EXPECT_TRUE(SameKeyFields(shots[0], Snapshot()));
  // Puts back the original screen, which the later comparison with "before" depends on.
  screen().pixels = before;

  // Both the first and the third button ask for F2, and the third, index 2, gets it. The first can
  // still be reached by its other keys.
  EXPECT_EQ(Run({KeyF2}, "T", "x", buttons), 2);
  EXPECT_EQ(Run({KeyF4}, "T", "x", buttons), 1);
  EXPECT_EQ(Run({KeyF9}, "T", "x", buttons), 3);
  EXPECT_EQ(Run({KeyF10}, "T", "x", buttons), DlgOk);
  EXPECT_EQ(Run({Char('w')}, "T", "x", buttons), 1);
  EXPECT_TRUE(SameScreen(Snapshot(), before));
  EXPECT_EQ(HeapGrowth(), 0u);
}

TEST_F(Query, TheLastBangMarksTheDefault) {
  // Two labels carry the '!', and Enter presses the later one, index 2. Button i is kept in
  // QueryControls[i + 1], so its flag is looked for in entry 3.
  EXPECT_EQ(Run({BiosEnter}, "T", "x", "A|!B|!C|D"), 2);
  EXPECT_EQ(QueryControls[3].flags & CtlDefault, CtlDefault);
  EXPECT_EQ(QueryControls[2].flags & CtlDefault, 0u);
}

TEST_F(Query, BadBindingsAndLabelsAreCutAndIgnoredSafely) {
  const char* buttons = "Zero[F0]|Eleven[F11]|Huge[F99999999999999999999]|Open[F3|Mid[F4:Lab";
  Background();
  const auto before = Snapshot();
  // F1 belongs to none of these buttons, so the box stays open and a second picture is taken
  // before Enter ends it.
  const auto shots = Drive([&] { QueryBox("T", "x", {}, buttons); }, {KeyF1, BiosEnter});
  ASSERT_EQ(shots.size(), 2u);
  Clear();
  DrawKeyLabels(
      {nullptr, nullptr, "Open", "Lab", nullptr, nullptr, nullptr, nullptr, "Cancel", "OK"});
  EXPECT_TRUE(SameKeyFields(shots[0], Snapshot()))
      << "the bar is shown even for numbers outside 1 to 10";
  screen().pixels = before;
  EXPECT_EQ(Run({KeyF3}, "T", "x", buttons), 3) << "an unclosed [F3 still binds";
  EXPECT_EQ(Run({KeyF4}, "T", "x", buttons), 4);
  // A label may be a lone '&' or end in one. No hotkey follows such a mark, and the box still
  // opens and answers Enter with the first button.
  EXPECT_EQ(Run({BiosEnter}, "T", "x", "End&|\x13x&|&|a\x13&b"), 0);
  EXPECT_EQ(Run({Char('b')}, "T", "x", "End&|\x13x&|&|a\x13&b"), 3)
      << "after a literal '&' the real mark";
  EXPECT_TRUE(SameScreen(Snapshot(), before));
  EXPECT_EQ(HeapGrowth(), 0u);
}

TEST_F(Query, ABodyPastItsBufferIsCutAndTheBoxStaysOnTheScreen) {
  // Each text is 3000 characters, so the formatted body reaches 6001 and the title and labels are
  // far wider than the screen.
  const std::string big(3000, 'W');
  Background();
  const auto before = Snapshot();
  Keys({BiosEnter});
  EXPECT_EQ(QueryBox(big.c_str(), "%s|%s", {}, (big + "|" + big).c_str(), big.c_str(), big.c_str()),
            0);
  EXPECT_LE(QueryDialog.width, 633);
  EXPECT_TRUE(SameScreen(Snapshot(), before)) << "nothing drawn outside the saved window";
  Keys({BiosEnter});
  // The same body once more with a field, where its last line becomes the initial text and the
  // line before it the label.
  std::array<char, 2000> field;
  EXPECT_EQ(QueryBox("T", "%s|%s", field, "OK", big.c_str(), big.c_str()), 0);
  EXPECT_LE(QueryDialog.width, 633);
  EXPECT_TRUE(SameScreen(Snapshot(), before));
  EXPECT_EQ(HeapGrowth(), 0u);
}

TEST_F(Query, ATitleWiderThanTheRestWidensTheBox) {
  EXPECT_EQ(Run({BiosEnter}, "A rather long title", "x", "OK"), 0);
  // The title's 19 characters take 190 pixels, plus 8 for the frame.
  EXPECT_EQ(QueryDialog.width, 190 + 8);
  EXPECT_EQ(Run({BiosEnter}, nullptr, "x", "OK"), 0);
  // "OK" makes a button of 2 x 10 + 4 = 24, and the gap of 4 after it gives 28. Without a title
  // the height loses its 15 rows.
  EXPECT_EQ(QueryDialog.width, 28 + 8) << "the button total";
  EXPECT_EQ(QueryDialog.height, 15 + 23 + 8);
}

TEST_F(Query, ATitleAndABodyLineWiderThanTheScreenAreCutWithVisibleDots) {
  const std::string title(70, 'T'), line(70, 'W');
  Background();
  const auto before = Snapshot();
  // The title keeps what fits in 625 pixels with the dots, a body line what
  // fits in 621: 620 each, so the box is 632 wide.
  Window* w = WindowOpen(WinStyleDialog, 4, 81, 636, 119, (std::string(59, 'T') + "...").c_str());
  WindowText(w, 4, 4, (std::string(59, 'W') + "...").c_str());
  const auto want = Snapshot();
  WindowClose(w);
  const auto shots =
      Drive([&] { QueryBox(title.c_str(), "%s", {}, nullptr, line.c_str()); }, {BiosEnter});
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_EQ(QueryDialog.width, 632);
  EXPECT_TRUE(SameScreen(shots[0], want));
  EXPECT_TRUE(SameScreen(Snapshot(), before));
  EXPECT_EQ(HeapGrowth(), 0u);
}

struct RowCase {
  const char* what;
  const char* buttons;
  std::array<int16_t, 5> widths;  // of the button controls, 0 past the last
};

// A button is as wide as its label at 10 pixels a character, the '&' counted, plus 4: 20
// characters give 204. The row adds 4 after each button. Five labels cut to 11 characters make 5 x
// 118 = 590, while 12 characters would need 640, more than the 625 available.
TEST_F(Query, ButtonLabelsAreCutOnlyWhenTheWholeRowCannotFit) {
  const RowCase cases[] = {
      {"a long label in a row that fits is whole",
       "&Save everything now| &No | &Cancel | &Help | &Undo ",
       {204, 54, 94, 74, 74}},
      {"five that cannot fit share the row",
       "&Save everything now|&Save everything now|"
       "&Save everything now|&Save everything now|&Save everything now",
       {114, 114, 114, 114, 114}},
      {"only the widest are cut, the short ones stay whole",
       "&A rather long label that goes on and on| &No | &Keep everything as it is now|&X",
       {264, 54, 264, 24, 0}},
  };
  for (const RowCase& c : cases) {
    SCOPED_TRACE(c.what);
    // F9 cancels without pressing a button. QueryControls and QueryDialog are read after the box
    // has closed, so they have to keep its last layout.
    Keys({KeyF9});
    EXPECT_EQ(QueryBox("T", "x", {}, c.buttons), DlgCancel);
    int32_t row = 0;
    for (std::size_t i = 0; i < c.widths.size(); ++i) {
      if (c.widths[i] == 0) break;
      EXPECT_EQ(QueryControls[i + 1].width, c.widths[i]) << "button " << i;
      row += QueryControls[i + 1].width + 4;
    }
    EXPECT_LE(row, 625) << "the row fits the widest box";
    EXPECT_LE(QueryDialog.width, 633);
  }
  EXPECT_EQ(HeapGrowth(), 0u);
}

struct CutCase {
  const char* text;
  int32_t room;
  bool marked;
  const char* cut;
};

// Characters count 10 pixels here and the dots 30. In 99 pixels nine characters fit, so six
// letters stay before the dots; in 89 eight fit and five stay. A room below 30 cannot hold the
// dots, and the text is simply cut.
TEST(QueryPieces, CutToWidthEndsAVisibleCutWithDots) {
  const CutCase cases[] = {
      {"abcdefghij", 100, false, "abcdefghij"},  // fits: left alone
      {"abcdefghij", 99, false, "abcdef..."},
      {"abcdefghij", 90, false, "abcdef..."},
      {"abcdefghij", 89, false, "abcde..."},
      {"ab&cdefghij", 60, true, "ab..."},  // no mark just before the dots
      {"ab&cdefghij", 60, false, "ab&..."},
      {"abcdefghij", 29, false, "ab"},  // not even the dots fit
      {"abcd", 39, false, "..."},
      {"abcde", 40, false, "a..."},
      {"abc", 29, false, "ab"},
      {"", 0, false, ""},
  };
  for (const CutCase& c : cases) {
    // The cut is made in place, so each case works on its own writable copy of the literal.
    std::string text = c.text;
    CutToWidth(text.data(), c.room, c.marked);
    EXPECT_STREQ(text.c_str(), c.cut) << c.text << " in " << c.room;
  }
  // A null text has to be accepted; the check is that the call returns.
  CutToWidth(nullptr, 10);
}

// Passing a buffer that is not empty gives the box a text field, and the final text comes back in
// that buffer.
class QueryField : public Query {
 protected:
  std::array<char, 40> buffer{};
  std::string Buffer() { return buffer.data(); }
};

TEST_F(QueryField, TheLastLinesAreTheInitialTextAndTheLabel) {
  Keys({KeyF10});
  // The pieces are read from the end: the last is the field's initial text, the one before it the
  // label, and only "Question" remains as a body line.
  EXPECT_EQ(QueryBox("T", "Question|&Name|%s  ", buffer, nullptr, "value"), DlgOk);
  EXPECT_EQ(Buffer(), "value") << "trailing spaces are removed";
  EXPECT_EQ(QueryDialog.count, 1);
  // Height: one line, title, field. Width from the field, measured before
  // the trailing spaces go: 70 + 50 + 48, + 4, + 8.
  EXPECT_EQ(QueryDialog.height, 15 + 15 + 17 + 8);
  EXPECT_EQ(QueryDialog.width, 180);
  Keys({KeyF10});
  EXPECT_EQ(QueryBox("T", "only", buffer, nullptr), DlgOk);
  EXPECT_EQ(Buffer(), "only") << "a single line is the initial text, without a label";
  EXPECT_EQ(HeapGrowth(), 0u);
}

TEST_F(QueryField, WithoutButtonsEnterStaysF10AcceptsF9AndEscCancel) {
  // Enter does nothing in a box with a field and no buttons, unlike a box with neither, which it
  // ends. The 'x' that follows replaces the selected "abc", and F10 accepts it.
  Keys({BiosEnter, Char('x'), KeyF10});
  EXPECT_EQ(QueryBox("T", "abc", buffer, nullptr), DlgOk);
  EXPECT_EQ(Buffer(), "x");
  Keys({Char('y'), KeyF9});
  EXPECT_EQ(QueryBox("T", "abc", buffer, nullptr), DlgCancel);
  EXPECT_EQ(Buffer(), "y") << "the buffer gets the text whatever the outcome";
  Keys({BiosEsc});
  EXPECT_EQ(QueryBox("T", "abc", buffer, nullptr), DlgCancel);
  EXPECT_EQ(Buffer(), "abc");
  Keys({Char('z'), BiosEsc, BiosEsc});
  EXPECT_EQ(QueryBox("T", "abc", buffer, nullptr), DlgCancel);
  EXPECT_EQ(Buffer(), "abc") << "the first Esc put the text back";
}

TEST_F(QueryField, WithButtonsTheResultIsAButtonIndex) {
  Keys({Char('q'), BiosEnter});
  // The bar at the end leaves an empty last piece, so "&Name" is the label and the field starts
  // empty.
  EXPECT_EQ(QueryBox("T", "&Name|", buffer, "&OK|&Cancel"), 0) << "Enter presses the default";
  EXPECT_EQ(Buffer(), "q");
  // With the field focused a plain 'c' is text. Only the Alt form of the hotkey reaches the Cancel
  // button, index 1.
  Keys({Char('c'), 0x2E00});
  EXPECT_EQ(QueryBox("T", "&Name|", buffer, "&OK|&Cancel"), 1) << "letters type, Alt presses";
  EXPECT_EQ(Buffer(), "c");
  // From the field, Tab goes on to OK, and Enter gives 0. Had Alt+N left the focus on OK, Tab
  // would have reached Cancel and the answer would be 1.
  Keys({0x3100, BiosTab, BiosEnter});
  EXPECT_EQ(QueryBox("T", "&Name|x", buffer, "&OK|&Cancel"), 0) << "Alt+N focuses the field";
  EXPECT_EQ(HeapGrowth(), 0u);
}

TEST_F(QueryField, ATextWiderThanTheBoxIsHeldWholeAndComesBackWhole) {
  const std::string path = "C:\\ICONS\\LONGDIR1\\LONGDIR2\\LONGDIR3\\LONGDIR4\\ABCDEFGH.ICN";
  ASSERT_EQ(path.size(), 57u);
  std::array<char, 80> name{};
  Keys({BiosEnter});
  EXPECT_EQ(
      QueryBox("Save icon as", "&File name:|%s", name, " &Save [F10]| &Cancel [F9]", path.c_str()),
      0);
  EXPECT_EQ(std::string(name.data()), path) << "Enter returns exactly the field's text";
  EXPECT_EQ(QueryDialog.width, 633) << "the box is as wide as the screen allows";
  // KeyHome drops the selection, so 'X' goes in before the path instead of replacing it. The
  // 80-byte buffer has room for the 59 characters that result.
  Keys({KeyHome, Char('X'), KeyEnd, Char('Y'), BiosEnter});
  EXPECT_EQ(
      QueryBox("Save icon as", "&File name:|%s", name, " &Save [F10]| &Cancel [F9]", path.c_str()),
      0);
  EXPECT_EQ(std::string(name.data()), "X" + path + "Y") << "both ends are in the field";
  EXPECT_EQ(HeapGrowth(), 0u);
}

TEST_F(QueryField, TheFieldTakesNoMoreThanTheCallersBufferSoWhatItShowsIsWhatComesBack) {
  std::array<char, 4> small{};
  Keys({KeyF10});
  // Four bytes give the field a capacity of three, one being kept for the terminator. An initial
  // text fills one less than that, so only "ab" is left.
  EXPECT_EQ(QueryBox("T", "abcdefgh", small, nullptr), DlgOk);
  EXPECT_STREQ(small.data(), "ab") << "an initial text keeps the buffer's size less two";
  // KeyEnd clears the selection, so the 'x' is added after "ab". That makes three characters, and
  // the 'y' is dropped.
  Keys({KeyEnd, Char('x'), Char('y'), KeyF10});
  EXPECT_EQ(QueryBox("T", "ab", small, nullptr), DlgOk);
  EXPECT_STREQ(small.data(), "abx") << "typing stops where the buffer is full";
  std::array<char, 1> none = {'x'};
  Keys({Char('a'), KeyF10});
  EXPECT_EQ(QueryBox("T", "abc", none, nullptr), DlgOk);
  EXPECT_EQ(none[0], '\0') << "a one-byte buffer gets the empty text";
  EXPECT_EQ(HeapGrowth(), 0u);
}

TEST(QueryPieces, SplitAtBarsStoresUpToTheLimit) {
  // The pieces point into this text, so it has to be a writable array that outlives them.
  char text[] = "a|b||c|d";
  std::array<char*, 3> pieces{};
  // The limit stops the split at the empty piece between the two bars, and "c" and "d" are not
  // stored.
  EXPECT_EQ(SplitAtBars(pieces, text, 3), 3);
  EXPECT_STREQ(pieces[0], "a");
  EXPECT_STREQ(pieces[1], "b");
  EXPECT_STREQ(pieces[2], "");
  char empty[] = "";
  // An empty text has no pieces at all, while "||" below has three empty ones. A limit of 10 is
  // lowered to the three places in the array.
  EXPECT_EQ(SplitAtBars(pieces, empty, 3), 0);
  EXPECT_EQ(SplitAtBars(pieces, nullptr, 3), 0);
  char bars[] = "||";
  EXPECT_EQ(SplitAtBars(pieces, bars, 10), 3) << "the limit is cut to the room";
}

TEST(QueryPieces, PlainLabelDropsMarksTurns13hAndTrimsTheEnd) {
  std::array<char, 16> out{};
  EXPECT_STREQ(PlainLabel(out, " &Yes  "), " Yes");
  // The literal is split in two because a hex escape takes every hex digit that follows: written
  // together, the 'D' would become part of the number.
  EXPECT_STREQ(PlainLabel(out,
                          "R\x13"
                          "D"),
               "R&D");
  EXPECT_STREQ(PlainLabel(out, "   "), "   ") << "only spaces stay";
  EXPECT_STREQ(PlainLabel(out, "&&&"), "");
  std::array<char, 4> tiny{};
  // Four bytes hold three characters and the terminator, so the label is cut.
  EXPECT_STREQ(PlainLabel(tiny, "abcdef"), "abc");
}

}  // namespace
