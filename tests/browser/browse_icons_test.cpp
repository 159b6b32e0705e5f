// Select dir and Start/Next/End: the sequence follows the directory
// search's order, the hint and the key bar follow the browse, a refused file
// is reported once and passed, and a directory without icons of the kind is reported.

#include <gtest/gtest.h>

#include "looksee_icon_fixture.h"

namespace {

using browsertest::Drive;
using namespace icontest;
namespace fs = std::filesystem;

// A test first writes its icon files, then runs the program once with C:\ICONS as its argument and
// a script of keys. The script's shot tokens save the screen under a name, and the checks read
// those pictures after the run has ended.
class BrowseIconsTest : public ::testing::Test {
 protected:
  // The directory on the host that the program sees as C:\ICONS.
  fs::path Icons() const { return drive_.root() / "ICONS"; }
  e2e::RunResult Run(const std::string& keys) { return drive_.Run(keys, {"C:\\ICONS"}); }
  // The blank at the end lets the next key follow directly in the script.
  std::string Shot(const std::string& name) { return drive_.ShotToken(name) + " "; }
  e2e::Picture Picture(const std::string& name) { return drive_.Shot(name); }
  // The blank text is as long as the hint, eleven characters, so a hint that should be gone is
  // checked as erased, not merely as different.
  static testing::AssertionResult HintShows(const e2e::Picture& shot, bool shown) {
    return browsertest::TextShows(browsertest::Ink(shot), 5, 170, 0x0808,
                                  shown ? "F5 for next" : "           ");
  }
  Drive drive_;
};

TEST_F(BrowseIconsTest, OneIconIsShownAndNoBrowseRemains) {
  const PalmtopImage only = RandomPalmtopImage(1);
  e2e::WriteFile(Icons() / "ONLY.ICN", Bytes(only));
  // F4 starts the browse. With a single match there is nothing to go on to, so the F5 that follows
  // must leave the screen as it is.
  const e2e::RunResult run =
      Run("SPACE F4 " + Shot("started.pbm") + "F5 " + Shot("f5.pbm") + "F10");
  ASSERT_EQ(run.status, 0) << run.err;
  ExpectShown(Picture("started.pbm"), only, "ONLY.ICN", false);
  EXPECT_TRUE(HintShows(Picture("started.pbm"), false));
  EXPECT_EQ(e2e::FirstDifference(Picture("started.pbm"), Picture("f5.pbm")), "")
      << "F5 without a browse does nothing";
}

TEST_F(BrowseIconsTest, ThreeIconsInTheSearchOrderThenTheBrowseEnds) {
  // Created out of order and in mixed case: the search answers capitals in
  // their byte order.
  const PalmtopImage a = RandomPalmtopImage(1), b = RandomPalmtopImage(2),
                     c = RandomPalmtopImage(3);
  e2e::WriteFile(Icons() / "c.icn", Bytes(c));
  e2e::WriteFile(Icons() / "A.ICN", Bytes(a));
  e2e::WriteFile(Icons() / "b.Icn", Bytes(b));
  // This file lies in the same directory but has another extension; if the search took it in,
  // C.ICN would not be the last stop.
  e2e::WriteFile(Icons() / "NOTE.TXT", "not an icon");
  // ENTER is used for the second step to show that it moves the browse on as F5 does.
  const e2e::RunResult run = Run("SPACE F4 " + Shot("1.pbm") + "F5 " + Shot("2.pbm") + "ENTER " +
                                 Shot("3.pbm") + "F5 " + Shot("4.pbm") + "F10");
  ASSERT_EQ(run.status, 0) << run.err;
  ExpectShown(Picture("1.pbm"), a, "A.ICN", false);
  EXPECT_TRUE(HintShows(Picture("1.pbm"), true));
  // The file was written as b.Icn; the program shows its name in capitals.
  ExpectShown(Picture("2.pbm"), b, "B.ICN", false);
  EXPECT_TRUE(HintShows(Picture("2.pbm"), true));
  ExpectShown(Picture("3.pbm"), c, "C.ICN", false);
  // The hint goes as soon as the last icon is on view, not at the next key press. The fourth
  // picture shows that F5 then has no effect.
  EXPECT_TRUE(HintShows(Picture("3.pbm"), false));
  EXPECT_EQ(e2e::FirstDifference(Picture("3.pbm"), Picture("4.pbm")), "");
  // The bar while browsing differs from the one after it.
  EXPECT_NE(e2e::FirstDifference(Picture("2.pbm"), Picture("3.pbm"), 0, 190, 639, 199), "");
}

// SUN.ICO is written before CAR.ICO, yet CAR.ICO must come up first. CALC.ICN stands before both
// in the order and would be shown first if the check box did not change the kind searched for.
TEST_F(BrowseIconsTest, SelectDirWithTheCheckBoxBrowsesWindowsIcons) {
  fs::create_directories(drive_.root() / "WIN");
  const WindowsPixels first = RandomWindowsPixels(4), second = RandomWindowsPixels(5);
  e2e::WriteFile(drive_.root() / "WIN" / "SUN.ICO", Bytes(second));
  e2e::WriteFile(drive_.root() / "WIN" / "CAR.ICO", Bytes(first));
  e2e::WriteFile(drive_.root() / "WIN" / "CALC.ICN", Bytes(RandomPalmtopImage(6)));
  // The field starts with C:\ICONS; eight backspaces empty it.
  const e2e::RunResult run =
      Run("SPACE F3 " + Shot("dialog.pbm") +
          "BKSP BKSP BKSP BKSP BKSP BKSP BKSP BKSP \"C:\\WIN\" TAB SPACE ENTER " + Shot("1.pbm") +
          "SPACE " + Shot("2.pbm") + "F10");
  ASSERT_EQ(run.status, 0) << run.err;
  const e2e::Picture dialog = Picture("dialog.pbm");
  EXPECT_TRUE(browsertest::TextShows(browsertest::Ink(dialog), 140, 90, 0x0A0B,
                                     "View Windows icons (.ICO files)"));
  ExpectShown(Picture("1.pbm"), Converted(first), "CAR.ICO", true);
  EXPECT_TRUE(HintShows(Picture("1.pbm"), true));
  ExpectShown(Picture("2.pbm"), Converted(second), "SUN.ICO", true);
  EXPECT_TRUE(HintShows(Picture("2.pbm"), false));
}

TEST_F(BrowseIconsTest, RefusedFileIsReportedOnceAndTheBrowseGoesPastIt) {
  const PalmtopImage a = RandomPalmtopImage(1), c = RandomPalmtopImage(3),
                     d = RandomPalmtopImage(4);
  e2e::WriteFile(Icons() / "A.ICN", Bytes(a));
  // 150 bytes is a size the program refuses for an .ICN file, so the file is found by the search
  // but cannot be shown.
  e2e::WriteFile(Icons() / "B.ICN", std::string(150, '\0'));
  e2e::WriteFile(Icons() / "C.ICN", Bytes(c));
  e2e::WriteFile(Icons() / "D.ICN", Bytes(d));
  // The first F5 meets B.ICN and brings the notice, and SPACE closes it. The next F5 goes straight
  // to C.ICN, then one more to D.ICN, after which F5 does nothing. F4 starts over at A.ICN, F5
  // meets B.ICN again, and F6 ends the browse with A.ICN still on view.
  const e2e::RunResult run =
      Run("SPACE F4 F5 " + Shot("refused.pbm") + "SPACE " + Shot("past.pbm") + "F5 " +
          Shot("c.pbm") + "F5 " + Shot("d.pbm") + "F5 " + Shot("ended.pbm") +
          // Start begins again, and End ends the browse where it stands.
          "F4 F5 " + Shot("again.pbm") + "SPACE F6 " + Shot("end.pbm") + "F5 " + Shot("still.pbm") +
          "F10");
  ASSERT_EQ(run.status, 0) << run.err;
  // Once means once in a browse: after a new Start the same file brings the same notice.
  for (const char* shot : {"refused.pbm", "again.pbm"})
    ExpectNotice(Picture(shot), "ERROR", "C:\\ICONS\\B.ICN", "Invalid icon file size");
  ExpectShown(Picture("past.pbm"), a, "A.ICN", false);  // the icon before it stays
  // The hint stays on because C.ICN and D.ICN are still to come.
  EXPECT_TRUE(HintShows(Picture("past.pbm"), true));
  ExpectShown(Picture("c.pbm"), c, "C.ICN", false);
  EXPECT_TRUE(HintShows(Picture("c.pbm"), true));
  ExpectShown(Picture("d.pbm"), d, "D.ICN", false);
  EXPECT_TRUE(HintShows(Picture("d.pbm"), false));
  EXPECT_EQ(e2e::FirstDifference(Picture("d.pbm"), Picture("ended.pbm")), "");
  ExpectShown(Picture("end.pbm"), a, "A.ICN", false);
  // C.ICN and D.ICN were still ahead when F6 was pressed, so here the hint goes because of End and
  // not for want of files.
  EXPECT_TRUE(HintShows(Picture("end.pbm"), false));
  EXPECT_EQ(e2e::FirstDifference(Picture("end.pbm"), Picture("still.pbm")), "");
}

TEST_F(BrowseIconsTest, RefusedLastFileEndsTheBrowse) {
  const PalmtopImage a = RandomPalmtopImage(1);
  e2e::WriteFile(Icons() / "A.ICN", Bytes(a));
  // Another refused size, this time for the file that comes last, so there is nothing left to step
  // to.
  e2e::WriteFile(Icons() / "Z.ICN", std::string(201, '\0'));
  const e2e::RunResult run = Run("SPACE F4 F5 " + Shot("refused.pbm") + "SPACE " +
                                 Shot("ended.pbm") + "F5 " + Shot("still.pbm") + "F10");
  ASSERT_EQ(run.status, 0) << run.err;
  ExpectNotice(Picture("refused.pbm"), "ERROR", "C:\\ICONS\\Z.ICN", "Invalid icon file size");
  ExpectShown(Picture("ended.pbm"), a, "A.ICN", false);
  // Closing the notice leaves A.ICN on view without a hint: the browse ended although its last
  // file was never shown.
  EXPECT_TRUE(HintShows(Picture("ended.pbm"), false));
  // Once the browse is over, the bar offers Browse again in place of the labels for a browse under
  // way.
  EXPECT_TRUE(browsertest::KeyBarShows(
      browsertest::Ink(Picture("ended.pbm")),
      " Help   File    Dir   Browse                                Colours  Quit "));
  EXPECT_EQ(e2e::FirstDifference(Picture("ended.pbm"), Picture("still.pbm")), "");
}

// Icons of today's tools: the two-image icon in the middle is refused, once,
// and the browse reaches the last icon.
TEST_F(BrowseIconsTest, BrowseOfForeignIconsPassesATwoImageIcon) {
  std::string why;
  const e2e::TempDir work;
  const std::string red = ForeignIcon(work.path(), "red", false, why);
  const std::string both = ForeignIcon(work.path(), "blue", true, why);
  const std::string green = ForeignIcon(work.path(), "green", false, why);
  // An empty result means that the icon could not be made here. The test is then skipped with the
  // reason left in why, not failed.
  if (red.empty() || both.empty() || green.empty()) GTEST_SKIP() << why;
  fs::create_directories(drive_.root() / "WIN");
  e2e::WriteFile(drive_.root() / "WIN" / "A.ICO", red);
  e2e::WriteFile(drive_.root() / "WIN" / "B.ICO", both);
  e2e::WriteFile(drive_.root() / "WIN" / "C.ICO", green);
  const e2e::RunResult run =
      Run("SPACE F3 BKSP BKSP BKSP BKSP BKSP BKSP BKSP BKSP \"C:\\WIN\" TAB SPACE ENTER " +
          Shot("a.pbm") + "F5 " + Shot("refused.pbm") + "SPACE F5 " + Shot("c.pbm") + "F10");
  ASSERT_EQ(run.status, 0) << run.err;
  ExpectShown(Picture("a.pbm"), ConvertedBytes(red), "A.ICO", true);
  ExpectNotice(Picture("refused.pbm"), "ERROR", "C:\\WIN\\B.ICO", "Invalid icon file size");
  ExpectShown(Picture("c.pbm"), ConvertedBytes(green), "C.ICO", true);
  EXPECT_TRUE(HintShows(Picture("c.pbm"), false));
}

TEST_F(BrowseIconsTest, DirectoriesWithoutIconsOfTheKindAreReported) {
  // This file makes C:\ICONS a directory that does hold icons, but of the wrong kind for the
  // second search.
  e2e::WriteFile(Icons() / "A.ICN", Bytes(RandomPalmtopImage(1)));
  fs::create_directories(drive_.root() / "EMPTY");
  // An empty directory for palmtop icons; then C:\ICONS for Windows icons,
  // which stays the mode: Start asks for .ICO files again.
  const e2e::RunResult run = Run(
      "SPACE F3 BKSP BKSP BKSP BKSP BKSP BKSP BKSP BKSP \"C:\\EMPTY\" ENTER ENTER " +
      Shot("no-icn.pbm") + "SPACE F3 BKSP BKSP BKSP BKSP BKSP BKSP BKSP BKSP \"C:\\ICONS\" " +
      "TAB SPACE ENTER " + Shot("no-ico.pbm") + "SPACE F4 " + Shot("still-ico.pbm") + "SPACE F10");
  ASSERT_EQ(run.status, 0) << run.err;
  ExpectNotice(Picture("no-icn.pbm"), "ERROR", "C:\\EMPTY", "No .ICN files in directory");
  ExpectNotice(Picture("no-ico.pbm"), "ERROR", "C:\\ICONS", "No .ICO files in directory");
  ExpectNotice(Picture("still-ico.pbm"), "ERROR", "C:\\ICONS", "No .ICO files in directory");
}

TEST_F(BrowseIconsTest, SelectPathRefusesWhatItCannotUse) {
  e2e::WriteFile(Icons() / "A.ICN", Bytes(RandomPalmtopImage(1)));
  // The expected paths show what the fields start with. F2 offers C:\ICONS\, so a bare name
  // completes it and one backspace leaves the directory itself. F3 offers C:\ICONS, so \A.ICN is
  // typed with its separator.
  const e2e::RunResult run = Run("SPACE F2 \"NONE.ICN\" ENTER " + Shot("missing.pbm") +
                                 "SPACE F3 \"\\A.ICN\" ENTER ENTER " + Shot("not-dir.pbm") +
                                 "SPACE F2 BKSP ENTER " + Shot("not-file.pbm") + "SPACE F10");
  ASSERT_EQ(run.status, 0) << run.err;
  ExpectNotice(Picture("missing.pbm"), "ERROR", "C:\\ICONS\\NONE.ICN", "No such file or directory");
  ExpectNotice(Picture("not-dir.pbm"), "ERROR", "C:\\ICONS\\A.ICN", "Not a directory");
  // The path is still under C:\ICONS, which shows that the refused directory in the step before
  // did not replace the current one.
  ExpectNotice(Picture("not-file.pbm"), "ERROR", "C:\\ICONS", "Not a file");
}

}  // namespace
