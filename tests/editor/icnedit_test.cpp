// The editor run alone, as the gallery runs it: what the screen shows, every
// command by its key and through the menu, undo, quitting with and without
// changes, saving through a temporary file, refused icons, and the names
// offered for new icons.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "editor/picture.h"
#include "support/editor_drive.h"

namespace {

using namespace editortest;

// Each id packs a glyph's width in the high byte and its height in the low one: 0x0A0B is 10 by
// 11.
constexpr uint16_t Font8x8 = 0x0808, Font10x11 = 0x0A0B;

// Every copy ends in a space, so a shot or another key can be appended directly: Repeat("F8", 2)
// gives "F8 F8 ".
std::string Repeat(const std::string& keys, int times) {
  std::string out;
  for (int k = 0; k < times; ++k) out += keys + " ";
  return out;
}

// GoogleTest builds a new fixture for each test, so no test sees the files another one left. Runs
// within one test do share the drives, which is why the loops below write the icon again before
// each run.
class IcnEditTest : public ::testing::Test {
 protected:
  // The seed is fixed, so the icon holds the same pixels in every run and a failure can be
  // repeated.
  void SetUp() override {
    picture_ = RandomPicture(5);
    e2e::WriteFile(icon(), Bytes(picture_));
  }
  fs::path icon() const { return drives_.c() / "ICONS" / "PAINT.ICN"; }
  // Returns only after the editor has ended, so the shots named in the keys can be read once this
  // is back.
  e2e::RunResult Edit(const std::string& keys) {
    return drives_.RunEditor(keys, {"C:\\ICONS\\PAINT.ICN"});
  }
  // Reads the icon back from the drive, so a comparison with it tests what was written and not
  // what the screen showed. EXPECT is used because ASSERT cannot stand in a function that returns
  // a value; an unreadable icon still fails the test.
  icons::PalmtopImage Saved() const {
    icons::PalmtopImage saved{};
    EXPECT_TRUE(ReadIcon(icon(), saved));
    return saved;
  }

  Drives drives_;
  // What PAINT.ICN holds at the start; expected results are worked out from a copy of it.
  icons::PalmtopImage picture_;
};

TEST_F(IcnEditTest, ShowsTheIconEnlargedAtActualSizeWithItsNameAndTheCursor) {
  // The cursor starts at (0, 0), so two steps right and one down put it at (2, 1) for the second
  // shot.
  const e2e::RunResult run =
      Edit(drives_.Shot("start.pbm") + " RIGHT RIGHT DOWN " + drives_.Shot("moved.pbm") + " F10");
  ASSERT_EQ(run.status, 0) << run.err;  // nothing changed: F10 leaves at once
  // EditorShows answers with an empty string when all is right, so comparing with "" prints the
  // first wrong spot on a failure.
  EXPECT_EQ(EditorShows(drives_.Picture("start.pbm"), picture_, 0, 0), "");
  const e2e::Picture moved = drives_.Picture("moved.pbm");
  EXPECT_EQ(EditorShows(moved, picture_, 2, 1), "");
  EXPECT_TRUE(TextShows(moved, 0, 1, Font8x8, " Icon Editor - PAINT.ICN", true));
  EXPECT_TRUE(TextShows(moved, 324, 20, Font10x11, "Pixel 2, 1"));
  // The colour is looked up in the picture, so another seed would not break this line.
  EXPECT_TRUE(TextShows(moved, 324, 34, Font10x11,
                        icons::PalmtopPixel(picture_, 2, 1) ? "Black" : "White"));
  EXPECT_TRUE(TextShows(moved, 324, 48, Font10x11, "Saved"));
  EXPECT_TRUE(TextShows(moved, 252, 77, Font8x8, "C:\\ICONS\\PAINT.ICN"));
}

// The expected picture is made with ApplyPictureOp itself, so this test checks which operation a
// key or menu item reaches; what the operations do to the pixels is tested in picture_test.cpp.
TEST_F(IcnEditTest, EveryCommandByItsKeyAndThroughTheMenu) {
  struct Case {
    const char* what;
    std::string keys;            // from the cursor at (3, 2)
    std::string menu;            // the same through MENU and the items' hotkeys
    std::vector<PictureOp> ops;  // at the cursor (3, 2)
    std::vector<std::pair<int16_t, int16_t>> toggles;  // then these pixels
  };
  // Opens the menu that holds the moves to the edges; the item's hotkey has to follow each time,
  // because choosing an item closes the menu.
  const std::string edge = "MENU \"m\" ";
  // F7 makes the arrows shift the picture until F7 or Esc ends it. In "arrows shift until F7" two
  // LEFTs shift, F7 ends that, and the third LEFT moves the cursor from (3, 2) to (2, 2), where
  // SPACE toggles. Fast moves go four pixels, so RIGHT DOWN leads from (3, 2) to (7, 6). In "undo"
  // F8 takes back only the flip, so the inversion stays.
  const Case cases[] = {
      {"toggle", "SPACE", "", {PictureOp::TogglePixel}, {}},
      {"clear", "F4", "MENU \"e\" \"c\"", {PictureOp::Clear}, {}},
      {"invert", "F5", "MENU \"e\" \"i\"", {PictureOp::Invert}, {}},
      {"flip left-right", "F6", "MENU \"e\" \"l\"", {PictureOp::FlipLeftRight}, {}},
      {"flip top-bottom", "0x5900", "MENU \"e\" \"t\"", {PictureOp::FlipTopBottom}, {}},
      {"shift left", "0x9B00", "MENU \"s\" \"l\"", {PictureOp::ShiftLeft}, {}},
      {"shift right", "F7 RIGHT F7", "MENU \"s\" \"r\"", {PictureOp::ShiftRight}, {}},
      {"shift up", "F7 UP ESC", "MENU \"s\" \"u\"", {PictureOp::ShiftUp}, {}},
      {"shift down", "0xA000", "MENU \"s\" \"d\"", {PictureOp::ShiftDown}, {}},
      {"arrows shift until F7",
       "F7 LEFT LEFT F7 LEFT SPACE",
       "MENU \"s\" \"a\" LEFT LEFT F7 LEFT SPACE",
       {PictureOp::ShiftLeft, PictureOp::ShiftLeft},
       {{2, 2}}},
      {"undo", "F5 F6 F8", "F5 F6 MENU \"e\" \"u\"", {PictureOp::Invert}, {}},
      {"fast moves", "F9 RIGHT DOWN SPACE", "MENU \"m\" \"f\" RIGHT DOWN SPACE", {}, {{7, 6}}},
      {"edges",
       "END PGDN SPACE HOME PGUP SPACE",
       edge + "\"r\" " + edge + "\"b\" SPACE " + edge + "\"l\" " + edge + "\"t\" SPACE",
       {},
       {{43, 31}, {0, 0}}},
  };
  for (const Case& c : cases) {
    icons::PalmtopImage expected = picture_;
    for (const PictureOp op : c.ops) ApplyPictureOp(expected, op, 3, 2);
    // The toggles come after the operations, as in the keys; the other order would shift the
    // toggled pixels as well.
    for (const auto& [x, y] : c.toggles) ApplyPictureOp(expected, PictureOp::TogglePixel, x, y);
    for (const std::string& keys : {c.keys, c.menu}) {
      // Toggling has no menu sequence in the table, and running it with no keys would save an
      // unchanged icon and fail.
      if (keys.empty()) continue;
      SCOPED_TRACE(std::string(c.what) + ": " + keys);
      // The run before saved its result over the icon, so each run needs the first picture back.
      e2e::WriteFile(icon(), Bytes(picture_));
      // Three steps right and two down reach (3, 2), where the table starts. F2 saves before F10,
      // so quitting asks nothing and the keys end there.
      const e2e::RunResult run = Edit("RIGHT RIGHT RIGHT DOWN DOWN " + keys + " F2 F10");
      ASSERT_EQ(run.status, 0) << run.err;
      EXPECT_EQ(Saved(), expected);
    }
  }
}

TEST_F(IcnEditTest, UndoTakesBackFiftyStepsInOrder) {
  // 55 pixels toggled along the top rows, then 51 undos: the 50 newest are
  // taken back, the 5 oldest stay, and the last undo finds nothing.
  std::string draw;
  // Gets only the five oldest toggles, the ones that have dropped out of the history by the time
  // the undos start.
  icons::PalmtopImage expected = picture_;
  for (int k = 0; k < 55; ++k) {
    draw += "SPACE ";
    if (k < 5)
      ApplyPictureOp(expected, PictureOp::TogglePixel, static_cast<int16_t>(k % 44),
                     static_cast<int16_t>(k / 44));
    // Column 43 is the last, so after the 44th toggle HOME DOWN goes to (0, 1) and the other 11
    // pixels fall in the second row. No pixel is toggled twice. The moves between the toggles take
    // no undo steps, or 50 undos would not reach back over 50 toggles.
    draw += k % 44 == 43 ? "HOME DOWN " : "RIGHT ";
  }
  // After 49 undos one step is left, the 50th uses it, and the 51st has only the message to show.
  // The three shots are taken at these points, and F2 then saves what remains.
  const e2e::RunResult run =
      Edit(draw + Repeat("F8", 49) + drives_.Shot("one-left.pbm") + " F8 " +
           drives_.Shot("none-left.pbm") + " F8 " + drives_.Shot("nothing.pbm") + " F2 F10");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Saved(), expected);
  EXPECT_TRUE(
      TextShows(drives_.Picture("one-left.pbm"), 252, 121, Font10x11, "Undo: 1 of 50 steps"));
  EXPECT_TRUE(
      TextShows(drives_.Picture("none-left.pbm"), 252, 121, Font10x11, "Undo: 0 of 50 steps"));
  EXPECT_TRUE(TextShows(drives_.Picture("nothing.pbm"), 0, 1, Font8x8, " Nothing to undo", true));
}

TEST_F(IcnEditTest, QuitAsksWhetherToSaveChangesOnly) {
  struct Case {
    const char* what;
    std::string keys;
    // Whether the file holds the toggled pixel once the editor has ended.
    bool saved;
  };
  // In the cancel case F9 returns to the picture, the second SPACE toggles the same pixel back,
  // and F10 then leaves without asking. Esc opens the question just as F10 does, but inside it Esc
  // cancels, so F10 F6 is still needed to leave.
  const Case cases[] = {
      {"no", "SPACE F10 F6", false},
      {"yes", "SPACE F10 F3", true},
      {"yes by its hotkey", "SPACE ESC \"y\"", true},
      {"F10 in the question is yes", "SPACE F10 F10", true},
      {"cancel goes on editing", "SPACE F10 F9 SPACE F10", false},  // back as the file holds it
      {"Esc in the question goes on", "SPACE ESC ESC F10 F6", false},
      {"no change, no question", "SPACE SPACE F10", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The "yes" cases save over the icon; without this the next case would start from their
    // picture.
    e2e::WriteFile(icon(), Bytes(picture_));
    const e2e::RunResult run = Edit(c.keys);
    ASSERT_EQ(run.status, 0) << run.err;
    icons::PalmtopImage expected = picture_;
    // The cursor has not moved, so SPACE toggled (0, 0).
    if (c.saved) ApplyPictureOp(expected, PictureOp::TogglePixel, 0, 0);
    EXPECT_EQ(Saved(), expected);
  }
  // The question names the file.
  const e2e::RunResult asked = Edit("SPACE F10 " + drives_.Shot("question.pbm") + " F6");
  ASSERT_EQ(asked.status, 0);
  EXPECT_TRUE(TextShowsAnywhere(drives_.Picture("question.pbm"), Font10x11, "Save the changes to"));
  EXPECT_TRUE(
      TextShowsAnywhere(drives_.Picture("question.pbm"), Font10x11, "C:\\ICONS\\PAINT.ICN ?"));
}

TEST_F(IcnEditTest, SavingLeavesNoTemporaryFileAndRefusesAReadOnlyIcon) {
  ASSERT_EQ(Edit("SPACE F2 F10").status, 0);
  std::vector<std::string> names;
  // A temporary file left in the icon's directory would appear here as a second name.
  for (const auto& entry : fs::directory_iterator(drives_.c() / "ICONS"))
    names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"PAINT.ICN"});

  // Undoes the first run's save, so that the comparison below is with the known picture.
  e2e::WriteFile(icon(), Bytes(picture_));
  ::chmod(icon().c_str(), 0444);
  // ENTER closes the refusal. The change is still unsaved, so F10 asks, and F6 leaves without
  // saving.
  const e2e::RunResult run = Edit("SPACE F2 " + drives_.Shot("refused.pbm") + " ENTER F10 F6");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(
      TextShowsAnywhere(drives_.Picture("refused.pbm"), Font10x11, "Could not create file"));
  EXPECT_EQ(e2e::ReadFile(icon()), Bytes(picture_));
  // The bytes alone would not show a file made writable on the way, so the permission is checked
  // too.
  EXPECT_EQ(fs::status(icon()).permissions() & fs::perms::owner_write, fs::perms::none);
}

TEST_F(IcnEditTest, ARefusedFileOffersANewIconAndIsNeverWritten) {
  struct Case {
    const char* what;
    std::string bytes;
    const char* message;
  };
  // Keeps the right length and alters one byte ahead of the pixel rows, so this case is refused
  // for its content, the two others for their length: 199 and 201 bytes instead of 200.
  std::string wide = Bytes(picture_);
  wide[4] = 40;
  const Case cases[] = {
      {"short", Bytes(picture_).substr(0, 199), "Invalid icon file size"},
      {"long", Bytes(picture_) + "x", "Invalid icon file size"},
      {"another size", wide, "Invalid icon file"},
  };
  const fs::path bad = drives_.c() / "ICONS" / "BAD.ICN";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Empties the directory for each case. A GOOD.ICN left by the case before would make Save as
    // ask about replacing it, and the keys that follow would answer that question.
    fs::remove_all(drives_.c() / "ICONS");
    fs::create_directories(drives_.c() / "ICONS");
    e2e::WriteFile(bad, c.bytes);
    // Yes: a new icon. Save as to the refused name is refused; another name
    // takes the drawing. Save then writes that name, never the refused one.
    const e2e::RunResult run = drives_.RunEditor(
        drives_.Shot("notice.pbm") + " F3 " + drives_.Shot("new.pbm") + " SPACE F2 \"bad\" ENTER " +
            drives_.Shot("kept.pbm") + " ENTER F3 \"GOOD\" ENTER SPACE F2 F10",
        {"C:\\ICONS\\BAD.ICN"});
    ASSERT_EQ(run.status, 0) << run.err;
    const e2e::Picture notice = drives_.Picture("notice.pbm");
    EXPECT_TRUE(TextShowsAnywhere(notice, Font10x11, "C:\\ICONS\\BAD.ICN"));
    EXPECT_TRUE(TextShowsAnywhere(notice, Font10x11, c.message));
    EXPECT_TRUE(TextShowsAnywhere(notice, Font10x11, "Start a new icon instead ?"));
    // Taken right after F3 accepts the offer: blank, with none of the refused file's bytes, and
    // the cursor at (0, 0).
    EXPECT_EQ(EditorShows(drives_.Picture("new.pbm"), icons::BlankPalmtopImage(), 0, 0), "");
    // The name was typed as "bad", so the refusal must hold for the finished name, in capitals and
    // with its extension.
    EXPECT_TRUE(TextShowsAnywhere(drives_.Picture("kept.pbm"), Font10x11,
                                  "Not a palmtop icon: left as it is"));
    EXPECT_EQ(e2e::ReadFile(bad), c.bytes);
    icons::PalmtopImage good{};
    ASSERT_TRUE(ReadIcon(drives_.c() / "ICONS" / "GOOD.ICN", good));
    // Save as wrote (0, 0) black, then SPACE made it white again and F2 saved. A blank file
    // therefore proves that F2 went to GOOD.ICN.
    EXPECT_EQ(good, icons::BlankPalmtopImage()) << "the second toggle was saved";
  }

  // No: the editor ends with status 1 and writes nothing at all.
  e2e::WriteFile(bad, "not an icon");
  // Takes in both drives, so a stray file anywhere on them would show in the comparison.
  const auto before = drives_.Files();
  const e2e::RunResult no = drives_.RunEditor("F6", {"C:\\ICONS\\BAD.ICN"});
  EXPECT_EQ(no.status, 1);
  EXPECT_EQ(drives_.Files(), before);
}

TEST_F(IcnEditTest, NewIconsAreOfferedTheGallerysFirstIconDirectory) {
  struct Case {
    const char* what;
    const char* besideEditor;  // D:\BIN\MOSAK.CFG, or nullptr
    bool galleryConfig;        // C:\BIN\MOSAK.CFG
    const char* offered;
    fs::path written;
  };
  // A file beside the editor wins over the gallery's. In each list the first entry that is not
  // empty is offered, without the blanks around it: " C:\OTHER " becomes "C:\OTHER\". With neither
  // file the offer is the root of D:.
  const Case cases[] = {
      {"the gallery's configuration", nullptr, true, "C:\\ICONS\\",
       drives_.c() / "ICONS" / "ROBOT.ICN"},
      {"a configuration beside the editor first",
       "[Settings]\r\nIconPath= C:\\OTHER ;C:\\ICONS\r\n", true, "C:\\OTHER\\",
       drives_.c() / "OTHER" / "ROBOT.ICN"},
      {"empty entries skipped, as the gallery skips them",
       "[Settings]\r\nIconPath=;;C:\\OTHER;C:\\ICONS\r\n", true, "C:\\OTHER\\",
       drives_.c() / "OTHER" / "ROBOT.ICN"},
      {"no configuration: the editor's drive", nullptr, false, "D:\\", drives_.d() / "ROBOT.ICN"},
  };
  // Has to be read before the loop, which deletes the file in every round and puts it back only
  // for the cases that want it.
  const std::string config = e2e::ReadFile(drives_.c() / "BIN" / "MOSAK.CFG");
  fs::create_directories(drives_.c() / "OTHER");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // fs::remove just returns false when there is no such file, so the first round needs no check.
    fs::remove(drives_.d() / "BIN" / "MOSAK.CFG");
    if (c.besideEditor != nullptr)
      e2e::WriteFile(drives_.d() / "BIN" / "MOSAK.CFG", c.besideEditor);
    fs::remove(drives_.c() / "BIN" / "MOSAK.CFG");
    if (c.galleryConfig) e2e::WriteFile(drives_.c() / "BIN" / "MOSAK.CFG", config);
    // With no file named the editor starts on a blank icon. The offered directory is selected, so
    // typing replaces it, and the bare name "robot" must still end up in that directory as
    // ROBOT.ICN.
    const e2e::RunResult run =
        drives_.RunEditor("SPACE F3 " + drives_.Shot("offer.pbm") + " \"robot\" ENTER F10");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(TextShowsAnywhere(drives_.Picture("offer.pbm"), Font10x11, c.offered, true))
        << "offered, selected";
    icons::PalmtopImage written{};
    ASSERT_TRUE(ReadIcon(c.written, written)) << c.written;
    icons::PalmtopImage expected = icons::BlankPalmtopImage();
    icons::SetPalmtopPixel(expected, 0, 0, true);
    EXPECT_EQ(written, expected);
    // Two cases write the same C:\OTHER\ROBOT.ICN; if it stayed, the second would be asked about
    // replacing it.
    fs::remove(c.written);
  }
}

TEST_F(IcnEditTest, SaveAsOverAnotherFileAsksFirst) {
  const fs::path other = drives_.c() / "ICONS" / "OTHER.ICN";
  // Another seed than the fixture's, so the two icons differ and an overwrite cannot go unseen.
  e2e::WriteFile(other, Bytes(RandomPicture(9)));
  const std::string kept = e2e::ReadFile(other);
  // The offer is the icon's own name: End keeps it for editing.
  const std::string saveAs = "F3 END BKSP BKSP BKSP BKSP BKSP BKSP BKSP BKSP BKSP \"OTHER\" ENTER ";
  // The first F6 declines the replacement, so the change is still unsaved; F10 then asks, and the
  // second F6 drops it.
  ASSERT_EQ(Edit("SPACE " + saveAs + drives_.Shot("ask.pbm") + " F6 F10 F6").status, 0);
  EXPECT_TRUE(TextShowsAnywhere(drives_.Picture("ask.pbm"), Font10x11,
                                "Replace C:\\ICONS\\OTHER.ICN ?", true));
  EXPECT_EQ(e2e::ReadFile(other), kept);
  EXPECT_EQ(e2e::ReadFile(icon()), Bytes(picture_));

  // F3 agrees to the replacement. The picture then counts as saved, so F10 leaves at once.
  ASSERT_EQ(Edit("SPACE " + saveAs + "F3 " + drives_.Shot("after.pbm") + " F10").status, 0);
  icons::PalmtopImage expected = picture_;
  ApplyPictureOp(expected, PictureOp::TogglePixel, 0, 0);
  icons::PalmtopImage written{};
  ASSERT_TRUE(ReadIcon(other, written));
  EXPECT_EQ(written, expected);
  EXPECT_EQ(e2e::ReadFile(icon()), Bytes(picture_)) << "Save as leaves the first file";
  // After Save as the editor shows the new name as that of its icon.
  EXPECT_TRUE(TextShows(drives_.Picture("after.pbm"), 252, 77, Font8x8, "C:\\ICONS\\OTHER.ICN"));
}

TEST_F(IcnEditTest, SaveAsOnADeepPathOffersAndWritesTheWholePath) {
  const std::string path = "C:\\ICONS\\LONGDIR1\\LONGDIR2\\LONGDIR3\\LONGDIR4\\ABCDEFGH.ICN";
  // Keeps the path at the length this test is about: 9 characters for "C:\ICONS\", 36 for the four
  // folders with their backslashes and 12 for the name.
  ASSERT_EQ(path.size(), 57u);
  const fs::path folder = drives_.c() / "ICONS/LONGDIR1/LONGDIR2/LONGDIR3/LONGDIR4";
  fs::create_directories(folder);
  e2e::WriteFile(folder / "ABCDEFGH.ICN", Bytes(picture_));
  // ENTER takes the offer as it stands. It is the icon's own name, so no question about replacing
  // comes between ENTER and the second shot.
  const e2e::RunResult run = drives_.RunEditor(
      "SPACE F3 " + drives_.Shot("save-as.pbm") + " ENTER " + drives_.Shot("saved.pbm") + " F10",
      {path});
  ASSERT_EQ(run.status, 0) << run.err;
  // The field shows the end of the path, selected, and holds all of it.
  EXPECT_TRUE(TextShowsAnywhere(drives_.Picture("save-as.pbm"), Font10x11,
                                "\\LONGDIR3\\LONGDIR4\\ABCDEFGH.ICN", true));
  // The top bar keeps clear of the clock: the middle of a long status gives way.
  EXPECT_TRUE(TextShows(drives_.Picture("saved.pbm"), 0, 1, Font8x8,
                        " Saved C:\\ICONS\\LONGDIR1\\L...GDIR3\\LONGDIR4\\ABCDEFGH.ICN", true));
  icons::PalmtopImage expected = picture_;
  ApplyPictureOp(expected, PictureOp::TogglePixel, 0, 0);
  icons::PalmtopImage written{};
  ASSERT_TRUE(ReadIcon(folder / "ABCDEFGH.ICN", written));
  EXPECT_EQ(written, expected);
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(folder))
    files.push_back(entry.path().filename().string());
  EXPECT_EQ(files, std::vector<std::string>{"ABCDEFGH.ICN"}) << "no file under a cut name";
}

TEST_F(IcnEditTest, AMissingFileIsANewIconOfThatName) {
  // No notice and no request for a name come up, so F2 writes FRESH.ICN directly. DOWN moves the
  // cursor first, which puts the black pixel at (0, 1).
  const e2e::RunResult run = drives_.RunEditor("DOWN SPACE F2 F10", {"C:\\ICONS\\FRESH.ICN"});
  ASSERT_EQ(run.status, 0) << run.err;
  icons::PalmtopImage written{};
  ASSERT_TRUE(ReadIcon(drives_.c() / "ICONS" / "FRESH.ICN", written));
  icons::PalmtopImage expected = icons::BlankPalmtopImage();
  icons::SetPalmtopPixel(expected, 0, 1, true);
  EXPECT_EQ(written, expected);
}

TEST_F(IcnEditTest, HelpShowsTheKeysUntilAKey) {
  // SPACE is the closing key because it would toggle (0, 0) if it were passed on: the second shot
  // would differ, and F10 would stop at the question.
  const e2e::RunResult run =
      Edit("F1 " + drives_.Shot("help.pbm") + " SPACE " + drives_.Shot("after.pbm") + " F10");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(TextShowsAnywhere(drives_.Picture("help.pbm"), Font10x11,
                                "F8 ............. Undo, up to 50 steps"));
  // The key that closed the help did nothing else.
  EXPECT_EQ(EditorShows(drives_.Picture("after.pbm"), picture_, 0, 0), "");
}

}  // namespace
