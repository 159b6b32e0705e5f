// Outside tools end to end: MOSAK under the headless launcher starts TED
// (tests/gallery/programs) as its editor, browser and saver in the same
// session. TED draws on the shared screen and reads its key from the same
// script; the gallery's screen must come back pixel for pixel whatever TED
// did, and TED's arguments are checked from its standard output.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "gallery_session.h"
#include "launcher/launcher.h"
#include "mosak_drive.h"
#include "programs/ted_icon.h"

namespace {

namespace fs = std::filesystem;
using gallerytest::Icon;
using gallerytest::IconFile;
using mosaktest::Bars;
using mosaktest::CellShows;
using mosaktest::MosakDrive;
using mosaktest::SameRows;

using palmtop::StatusScriptOut;

// The fixture puts TED on C: beside three icons, and a test's Settings() decides which key starts
// it. One script of keys feeds both programs: after F3, F2, F7 or F8 the next keys go to TED until
// it ends, then to the gallery again. Screenshots taken before, during and after are compared, and
// TED's output gives its argument count, the program's own name included, so "TED 1" means no
// argument.
class Launch : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_symlink(e2e::Bin("ted"), drive_.c() / "BIN" / "TED.EXE");
    for (int i = 0; i < 3; ++i) drive_.Write("ICONS/" + IconFile(i), Icon(i));
  }
  // Writes the whole configuration anew, so a setting from an earlier call in the same test is
  // gone unless `lines` repeats it. MAXCONS=200 is what Status() expects as "(200 max)".
  void Settings(const std::string& lines, const std::string& iconPath = "C:\\ICONS") {
    drive_.Config("[Settings]\nIconPath=" + iconPath + "\nMAXCONS=200\n" + lines);
  }
  // The trailing blank separates the token from the key that follows it in the script.
  std::string Shot(const std::string& name) { return drive_.ShotToken(name) + " "; }
  e2e::Picture Picture(const std::string& name) { return drive_.Shot(name); }
  // The two pictures agree from row `firstRow` down but, when given, in one grid
  // cell.
  ::testing::AssertionResult SameBut(const e2e::Picture& a, const e2e::Picture& b, int cell = -1,
                                     int firstRow = 0) {
    // A missing screenshot must fail here, or two empty pictures would pass as equal.
    if (a.empty() || b.empty()) return ::testing::AssertionFailure() << "no screenshot";
    for (int y = firstRow; y < 200; ++y)
      for (int x = 0; x < 640; ++x) {
        // The grid has 11 cells of 58 x 44 to a row, the first at (2, 12): cell 1 covers x 60 to
        // 117 and y 12 to 55. For -1 these values mean nothing, so the next line tests `cell`
        // first.
        const int left = 2 + 58 * (cell % 11), top = 12 + 44 * (cell / 11);
        if (cell >= 0 && x >= left && x < left + 58 && y >= top && y < top + 44) continue;
        if (a.at(x, y) != b.at(x, y))
          return ::testing::AssertionFailure() << e2e::FirstDifference(a, b, x, y, x, y);
      }
    return ::testing::AssertionSuccess();
  }
  // `cursor` counts from 0 and the bar from 1: Status(0, 4) gives " Viewing 1 of 4 (200 max)".
  static std::string Status(int cursor, int count) {
    return " Viewing " + std::to_string(cursor + 1) + " of " + std::to_string(count) + " (200 max)";
  }
  MosakDrive drive_;
};

TEST_F(Launch, TheEditorGetsTheIconDrawsOnTheSharedScreenAndTheScreenComesBack) {
  Settings("IconEdit=C:\\BIN\\TED.EXE\n");
  const e2e::RunResult run = drive_.Run("RIGHT " + Shot("before.pbm") + "F3 " + Shot("ted.pbm") +
                                        "\"w\" " + Shot("after.pbm"));
  ASSERT_EQ(run.status, StatusScriptOut) << run.err;
  // The path arrives with a lower-case extension although the file is I001.ICN. The last check of
  // this test shows that TED's write still reached that same file.
  EXPECT_NE(run.out.find("TED 2\nARG 1 C:\\ICONS\\I001.icn\n"), std::string::npos) << run.out;
  const e2e::Picture before = Picture("before.pbm"), ted = Picture("ted.pbm"),
                     after = Picture("after.pbm");
  // The box spans x 150 to 200 and y 60 to 90, both ends included, hence 51 * 31 pixels of solid
  // ink.
  EXPECT_EQ(ted.CountInk(150, 60, 200, 90), 51 * 31) << "TED's box on the gallery's screen";
  // These rows lie above and below TED's box, in the bars and in the grid. They show that the
  // gallery's screen is not cleared before the child starts.
  for (int y : {0, 9, 141, 187, 199})
    for (int x = 0; x < 640; ++x)
      ASSERT_EQ(ted.at(x, y), before.at(x, y)) << "under TED " << x << "," << y;
  EXPECT_TRUE(SameBut(after, before, 1)) << "the screen is back but for the edited icon's cell";
  const std::string edited = tedtest::EditedIcon();
  // The cell is framed because RIGHT put the cursor on icon 1 and it is still there after the
  // edit.
  EXPECT_TRUE(CellShows(after, 1, &edited, true)) << "the cell is drawn again from its file";
  EXPECT_EQ(e2e::ReadFile(drive_.c() / "ICONS" / IconFile(1)), edited);
}

TEST_F(Launch, EnterEditsToo) {
  Settings("IconEdit=C:\\BIN\\TED.EXE\n");
  const e2e::RunResult run = drive_.Run("ENTER \"q\"");
  EXPECT_EQ(run.status, StatusScriptOut) << run.err;
  EXPECT_NE(run.out.find("TED 2\nARG 1 C:\\ICONS\\I000.icn\n"), std::string::npos) << run.out;
}

TEST_F(Launch, F2StartsTheEditorWithoutAnIconAndTheNewIconIsListedAndShownAtOnce) {
  Settings("IconEdit=C:\\BIN\\TED.EXE\n");
  const e2e::RunResult run = drive_.Run(Shot("before.pbm") + "F2 \"w\" " + Shot("after.pbm") +
                                        "F5 " + Shot("rescanned.pbm"));
  ASSERT_EQ(run.status, StatusScriptOut) << run.err;
  EXPECT_NE(run.out.find("TED 1\n"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("ARG"), std::string::npos) << run.out;
  const e2e::Picture before = Picture("before.pbm"), after = Picture("after.pbm");
  // TED's "w" added a fourth file, so the count goes from 3 to 4 while the cursor stays on the
  // first icon. The date and time can be compared because the run's clock is fixed.
  EXPECT_TRUE(SameRows(after, Bars().Top(Status(0, 4), " 12/23/26  3:07 pm"), 0, 9))
      << "listed after the rescan";
  const std::string made = tedtest::EditedIcon();
  // The comparison starts at row 10 because the top bar now shows another count, and leaves out
  // cell 3, where the new icon appears.
  EXPECT_TRUE(SameBut(after, before, 3, 10)) << "below the top bar, the rest as it was";
  EXPECT_TRUE(CellShows(after, 3, &made)) << "the new icon shows as soon as the editor ends";
  EXPECT_EQ(Picture("rescanned.pbm"), after) << "a rescan has nothing more to show";
}

TEST_F(Launch, AnIconPathWithBlanksReachesTheEditorAsOneArgument) {
  drive_.Write("MY ICONS/" + IconFile(7), Icon(7));
  // The quotes keep the blank inside the path. Were it split on the way to the editor, TED would
  // report 3 and a first argument of C:\MY.
  Settings("IconEdit=C:\\BIN\\TED.EXE\n", "'C:\\MY ICONS'");
  const e2e::RunResult run = drive_.Run("F3 \"q\"");
  ASSERT_EQ(run.status, StatusScriptOut) << run.err;
  EXPECT_NE(run.out.find("TED 2\nARG 1 C:\\MY ICONS\\I007.icn\n"), std::string::npos) << run.out;
}

TEST_F(Launch, TheDefaultEditorIsTheOneOnDriveD) {
  fs::create_directories(drive_.temp() / "D" / "BIN");
  fs::create_symlink(e2e::Bin("ted"), drive_.temp() / "D" / "BIN" / "ICN200LX.EXE");
  // With no IconEdit line the gallery falls back to D:\BIN\ICN200LX.EXE, so this run also has to
  // give the launcher a drive D:.
  Settings("");
  const e2e::RunResult run =
      drive_.Run("F3 \"q\"", {"--drive", "D=" + (drive_.temp() / "D").string()});
  EXPECT_NE(run.out.find("TED 2\nARG 1 C:\\ICONS\\I000.icn\n"), std::string::npos) << run.out;
}

// `key` is written as the script wants a typed character, quotes included, and is what TED reads
// once F3 has started it.
struct Misbehaviour {
  const char* key;
  const char* what;
};

TEST_F(Launch, AChildThatMisbehavesLeavesTheGallerysScreenAndNextDrawingRight) {
  Settings("IconEdit=C:\\BIN\\TED.EXE\n");
  // The help box from a run without any child is the reference for what a drawing after TED must
  // look like.
  ASSERT_EQ(drive_.Run("F1 " + Shot("help.pbm")).status, StatusScriptOut);
  const e2e::Picture help = Picture("help.pbm");
  const Misbehaviour cases[] = {
      {"\"c\"", "crashes"},
      {"\"k\"", "is killed"},
      {"\"t\"", "leaves text mode and the text cursor on"},
      {"\"u\"", "removes the graphics service"},
      {"\"x\"", "ends with an error status"},
  };
  for (const Misbehaviour& c : cases) {
    SCOPED_TRACE(c.what);
    // LEFT takes the cursor back to the first icon before F1, as in the reference run; otherwise
    // the frame in the grid would differ and the help pictures could not be equal.
    const e2e::RunResult run = drive_.Run("RIGHT " + Shot("before.pbm") + "F3 " + c.key + " " +
                                          Shot("after.pbm") + "LEFT F1 " + Shot("next.pbm"));
    ASSERT_EQ(run.status, StatusScriptOut) << run.err;
    EXPECT_TRUE(SameBut(Picture("after.pbm"), Picture("before.pbm")));
    EXPECT_TRUE(SameBut(Picture("next.pbm"), help)) << "the next drawing is right";
  }
}

TEST_F(Launch, TheBrowserOfTheDemoDriveGetsBrowsePath) {
  const fs::path demo = e2e::BuildDir() / "demo";
  ASSERT_TRUE(fs::exists(demo / "C" / "BIN" / "MOSAK.CFG")) << "the build assembles the demo drive";
  e2e::TempDir copy;
  e2e::CopyTree(demo, copy.path());
  const fs::path browser = copy.path() / "C" / "BIN" / "LOOKSEE.EXE";
  // The old names must go first: copy_file refuses a target that exists, and so does
  // create_symlink below. TED then stands in for the browser under the name the demo drive's own
  // configuration uses.
  fs::remove(browser);
  fs::copy_file(e2e::Bin("ted"), browser);
  fs::remove(copy.path() / "C" / "BIN" / "MOSAK.EXE");
  fs::create_symlink(e2e::Bin("mosak"), copy.path() / "C" / "BIN" / "MOSAK.EXE");
  const std::string before = (copy.path() / "before.pbm").string();
  const std::string after = (copy.path() / "after.pbm").string();
  const e2e::RunResult run = e2e::RunPalmtop(
      {"--headless", "--clock", mosaktest::Clock, "--drive", "C=" + (copy.path() / "C").string(),
       "--drive", "D=" + (copy.path() / "D").string(), "--keys",
       "shot:" + before + " F7 \"q\" shot:" + after, mosaktest::Program});
  ASSERT_EQ(run.status, StatusScriptOut) << run.err;
  EXPECT_NE(run.out.find("TED 2\nARG 1 C:\\WINICONS\n"), std::string::npos) << run.out;
  EXPECT_EQ(e2e::ReadPicture(before), e2e::ReadPicture(after));
}

TEST_F(Launch, F7OnTheDemoDriveStartsTheBrowserThereAndTheGalleryComesBack) {
  const fs::path demo = e2e::BuildDir() / "demo";
  // This test needs the real browser, so a build without it skips, whereas the test above puts TED
  // in its place.
  if (!fs::exists(demo / "C" / "BIN" / "LOOKSEE.EXE")) GTEST_SKIP() << "no browser built";
  e2e::TempDir copy;
  e2e::CopyTree(demo, copy.path());
  const auto shot = [&](const char* name) { return "shot:" + (copy.path() / name).string() + " "; };
  const std::string trace = (copy.path() / "trace.log").string();
  // LOOKSEE opens with its about box (Esc closes it) and ends on F10.
  const e2e::RunResult run = e2e::RunPalmtop(
      {"--headless", "--clock", mosaktest::Clock, "--drive", "C=" + (copy.path() / "C").string(),
       "--drive", "D=" + (copy.path() / "D").string(), "--trace", trace, "--keys",
       shot("before.pbm") + "F7 " + shot("browser.pbm") + "ESC F10 " + shot("after.pbm"),
       mosaktest::Program});
  ASSERT_EQ(run.status, StatusScriptOut) << run.err;
  // The real browser does not print its arguments as TED does, so the launcher's trace is searched
  // for the program and the path it was given.
  EXPECT_NE(
      e2e::ReadFile(trace).find("MOSAK.EXE DOS exec \"C:\\BIN\\LOOKSEE.EXE\" \"C:\\WINICONS\""),
      std::string::npos);
  const e2e::Picture before = e2e::ReadPicture(copy.path() / "before.pbm");
  // Without this check a browser that drew nothing would also pass the comparison below.
  EXPECT_NE(e2e::ReadPicture(copy.path() / "browser.pbm"), before) << "the browser drew";
  EXPECT_EQ(e2e::ReadPicture(copy.path() / "after.pbm"), before);
}

TEST_F(Launch, BrowsePathIsSplitAtBlanksAndAbsentMeansNoArgument) {
  // Two blanks and a tab separate the three words. "TED 4" is the program and three arguments, so
  // the double blank yields no empty one.
  Settings("IconBrowse=C:\\BIN\\TED.EXE\nBrowsePath=C:\\A  B\tC\n");
  e2e::RunResult run = drive_.Run("F7 \"q\"");
  EXPECT_NE(run.out.find("TED 4\nARG 1 C:\\A\nARG 2 B\nARG 3 C\n"), std::string::npos) << run.out;
  Settings("IconBrowse=C:\\BIN\\TED.EXE\n");
  run = drive_.Run("F7 \"q\"");
  EXPECT_NE(run.out.find("TED 1\n"), std::string::npos) << run.out;
}

TEST_F(Launch, TheSaverGetsNoArgumentAndNeverTheIcon) {
  // BrowsePath is set, and the cursor is on an icon, to show that neither is handed to the saver.
  Settings("IconSaver=C:\\BIN\\TED.EXE\nBrowsePath=C:\\ICONS\n");
  const e2e::RunResult run = drive_.Run(Shot("before.pbm") + "F8 \"q\" " + Shot("after.pbm"));
  ASSERT_EQ(run.status, StatusScriptOut) << run.err;
  EXPECT_NE(run.out.find("TED 1\n"), std::string::npos) << run.out;
  EXPECT_EQ(Picture("before.pbm"), Picture("after.pbm"));
}

TEST_F(Launch, AnIconTheBrowserOrTheSaverWritesShowsAsSoonAsItEnds) {
  const char* const tools[][2] = {{"IconBrowse", "F7"}, {"IconSaver", "F8"}};
  const std::string made = tedtest::EditedIcon();
  for (const auto& [key, press] : tools) {
    SCOPED_TRACE(press);
    // TED's "w" in the first pass leaves this file behind. It has to go before the second, or the
    // gallery would start with four icons and `before` would already show the new one.
    fs::remove(drive_.c() / "ICONS" / "ZNEW.ICN");
    Settings(std::string(key) + "=C:\\BIN\\TED.EXE\n");
    const e2e::RunResult run =
        drive_.Run(Shot("before.pbm") + press + " \"w\" " + Shot("after.pbm"));
    ASSERT_EQ(run.status, StatusScriptOut) << run.err;
    const e2e::Picture after = Picture("after.pbm");
    EXPECT_TRUE(SameRows(after, Bars().Top(Status(0, 4), " 12/23/26  3:07 pm"), 0, 9));
    EXPECT_TRUE(CellShows(after, 3, &made));
    EXPECT_TRUE(SameBut(after, Picture("before.pbm"), 3, 10));
  }
}

TEST_F(Launch, ProgramsThatCannotBeRunAreNeverStartedAndNothingGoesThroughAShell) {
  // A script that a shell would run. The file it would create is looked for at the end, as the
  // sign that one did.
  drive_.Write("BIN/NOTEXEC.EXE", "#!/bin/sh\ntouch /tmp/mosak-shell-ran\n");
  fs::create_directories(drive_.c() / "BIN" / "DIR.EXE");
  const std::string trace = (drive_.temp() / "trace.log").string();
  // A name without its extension, a directory, a value with ";x", one with an argument, a file
  // that is no program, and a name in backquotes. NOTEXEC.EXE gets as far as the exec call, which
  // returns -1; the others are turned down before it.
  const std::vector<std::string> configs = {
      "IconEdit=C:\\BIN\\TED\n",         "IconEdit=C:\\BIN\\DIR.EXE\n",
      "IconEdit=C:\\BIN\\TED.EXE;x\n",   "IconEdit=C:\\BIN\\TED.EXE C:\\ICONS\n",
      "IconEdit=C:\\BIN\\NOTEXEC.EXE\n", "IconEdit=`C:\\BIN\\TED.EXE`\n",
  };
  for (const std::string& config : configs) {
    SCOPED_TRACE(config);
    Settings(config);
    // Each pass needs a log of its own, since the checks below look for lines that must be absent.
    fs::remove(trace);
    const e2e::RunResult run =
        drive_.Run(Shot("before.pbm") + "F3 F2 " + Shot("after.pbm"), {"--trace", trace});
    ASSERT_EQ(run.status, StatusScriptOut) << run.err;
    EXPECT_EQ(run.out.find("TED"), std::string::npos);
    EXPECT_EQ(Picture("before.pbm"), Picture("after.pbm"));
    const std::string log = e2e::ReadFile(trace);
    if (config.find("NOTEXEC") != std::string::npos) {
      EXPECT_NE(log.find("DOS exec \"C:\\BIN\\NOTEXEC.EXE\" \"C:\\ICONS\\I000.icn\" -> -1"),
                std::string::npos)
          << "tried, and failed to start:\n"
          << log;
    } else {
      EXPECT_EQ(log.find("MOSAK.EXE START"), std::string::npos) << "nothing started:\n" << log;
      EXPECT_EQ(log.find("DOS exec"), std::string::npos) << log;
    }
  }
  EXPECT_FALSE(fs::exists("/tmp/mosak-shell-ran"));
}

TEST_F(Launch, AHeapTooSmallForTheScreenSaveMakesF7DoNothing) {
  Settings("IconBrowse=C:\\BIN\\TED.EXE\n");
  const e2e::RunResult run = drive_.Run(
      Shot("before.pbm") + "F7 " + Shot("after.pbm") + "RIGHT " + Shot("moved.pbm") + "ESC",
      {"--heap", "12000"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.find("TED"), std::string::npos);
  EXPECT_EQ(Picture("before.pbm"), Picture("after.pbm"));
  EXPECT_TRUE(SameRows(Picture("moved.pbm"), Bars().Top(Status(1, 3), " 12/23/26  3:07 pm"), 0, 9))
      << "the gallery goes on";
}

TEST_F(Launch, AHundredF7sWithAMissingBrowserLeaveTheGalleryAsItWas) {
  Settings("IconBrowse=C:\\BIN\\LOOKSEE.EXE\nBrowsePath=C:\\ICONS\n");
  std::string keys = Shot("before.pbm");
  for (int i = 0; i < 100; ++i) keys += "F7 ";
  // ESC ends the gallery normally, which gives status 0 and lets a leak checker, where the build
  // has one, report at exit.
  keys += Shot("after.pbm") + "ESC";
  // This heap has room for one 16,000-byte copy of the screen but not for two, so a copy kept
  // after one F7 would leave none for the next.
  const e2e::RunResult run = drive_.Run(keys, {"--heap", "20000"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err.find("LeakSanitizer"), std::string::npos) << run.err;
  EXPECT_EQ(Picture("before.pbm"), Picture("after.pbm"));
}

}  // namespace
