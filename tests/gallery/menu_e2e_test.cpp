// The menu bar end to end: opened by MENU and by Alt+F10 at (0, 10), the File
// pull-down below it, the grid put back when the menus close, and every
// gallery command reached from its key and from its menu item alike.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "gallery_session.h"
#include "launcher/launcher.h"
#include "mosak_drive.h"

namespace {

namespace fs = std::filesystem;
using gallerytest::Icon;
using gallerytest::IconFile;
using mosaktest::MosakDrive;

using palmtop::StatusScriptOut;

class Menu : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_symlink(e2e::Bin("ted"), drive_.c() / "BIN" / "TED.EXE");
    for (int i = 0; i < 15; ++i) drive_.Write("ICONS/" + IconFile(i), Icon(i));
    drive_.Config(
        "[Settings]\nIconPath=C:\\ICONS\nMAXCONS=200\nIconEdit=C:\\BIN\\TED.EXE\n"
        "IconBrowse=C:\\BIN\\TED.EXE\nBrowsePath=BROWSE\nIconSaver=C:\\BIN\\TED.EXE\n");
  }
  std::string Shot(const std::string& name) { return drive_.ShotToken(name) + " "; }
  e2e::Picture Picture(const std::string& name) { return drive_.Shot(name); }
  MosakDrive drive_;
};

TEST_F(Menu, TheBarAndTheFilePullDownStandWhereTheyShouldAndTheGridComesBack) {
  for (const char* open : {"MENU", "A-F10"}) {
    SCOPED_TRACE(open);
    const e2e::RunResult run =
        drive_.Run(Shot("before.pbm") + open + " " + Shot("bar.pbm") + "ENTER " + Shot("file.pbm") +
                   "ESC " + Shot("back.pbm") + "ESC " + Shot("after.pbm"));
    ASSERT_EQ(run.status, StatusScriptOut) << run.err;
    const e2e::Picture before = Picture("before.pbm"), bar = Picture("bar.pbm"),
                       file = Picture("file.pbm");
    // The bar's window (0, 10)-(633, 28), its shadow to (639, 32).
    for (int x : {0, 316, 633}) {
      EXPECT_TRUE(bar.at(x, 10)) << x;
      EXPECT_TRUE(bar.at(x, 28)) << x;
    }
    EXPECT_TRUE(bar.at(0, 19));
    EXPECT_TRUE(bar.at(633, 19));
    EXPECT_EQ(bar.CountInk(1, 11, 10, 27), 170) << "File highlighted";
    EXPECT_EQ(bar.CountInk(65, 11, 74, 27), 0) << "Utilities is not";
    // Nothing else drawn; but the cursor's frame on cell 0 is off while a key
    // is handled.
    EXPECT_EQ(e2e::FirstDifference(bar, before, 60, 33, 639, 199), "") << "nothing else drawn";
    EXPECT_EQ(e2e::FirstDifference(bar, before, 0, 56, 59, 199), "") << "nothing else drawn";
    // File (0, 28)-(165, 131) with its shadow to (171, 135).
    for (int x : {0, 80, 165}) {
      EXPECT_TRUE(file.at(x, 28)) << x;
      EXPECT_TRUE(file.at(x, 131)) << x;
    }
    EXPECT_TRUE(file.at(165, 80));
    EXPECT_EQ(file.CountInk(1, 29, 20, 45), 20 * 17) << "New highlighted";
    EXPECT_EQ(file.CountInk(1, 46, 20, 62), 0) << "Edit is not";
    EXPECT_EQ(e2e::FirstDifference(file, bar, 172, 29, 639, 199), "");
    EXPECT_EQ(e2e::FirstDifference(file, bar, 0, 136, 639, 199), "");
    EXPECT_EQ(Picture("back.pbm"), bar) << "Esc put the bar back as it was";
    EXPECT_EQ(Picture("after.pbm"), before) << "and Esc at the bar the grid";
  }
}

struct Pair {
  const char* what;
  std::string key;
  std::string menu;
};

// Runs `keys` then shoots the screen; answers the shot, the output and the
// exit status.
struct Outcome {
  e2e::Picture picture;
  std::string out;
  int status;
};

TEST_F(Menu, EveryCommandWorksFromItsKeyAndFromItsMenuItem) {
  const Pair pairs[] = {
      {"help", "F1", "MENU \"h\" \"h\""},
      {"about", "S-F1", "MENU \"h\" \"a\""},
      {"new", "F2 \"w\"", "MENU \"f\" \"n\" \"w\""},
      {"edit", "F3 \"q\"", "MENU \"f\" \"e\" \"q\""},
      {"delete", "F4", "MENU \"f\" \"d\""},
      {"rescan", "RIGHT F5", "RIGHT MENU \"f\" \"r\""},
      {"locate", "F6", "MENU DOWN DOWN DOWN DOWN DOWN ENTER"},
      {"browse", "F7 \"q\"", "MENU \"u\" \"l\" \"q\""},
      {"saver", "F8 \"q\"", "MENU RIGHT ENTER DOWN ENTER \"q\""},
      {"quit", "F10", "MENU \"q\""},
      {"exit", "F10", "MENU \"f\" \"x\""},
      {"exit by the arrows", "F10", "MENU ENTER UP ENTER"},
  };
  for (const Pair& pair : pairs) {
    SCOPED_TRACE(pair.what);
    Outcome outcome[2];
    for (int i = 0; i < 2; ++i) {
      MosakDrive& d = drive_;
      fs::remove(d.c() / "ICONS" / "ZNEW.ICN");
      const e2e::RunResult run = d.Run((i == 0 ? pair.key : pair.menu) + " " + Shot("x.pbm"));
      outcome[i] = {Picture(run.status == StatusScriptOut ? "x.pbm" : "end.pbm"), run.out,
                    run.status};
    }
    EXPECT_EQ(outcome[0].status, outcome[1].status);
    EXPECT_EQ(outcome[0].out, outcome[1].out);
    EXPECT_EQ(outcome[0].picture, outcome[1].picture)
        << e2e::FirstDifference(outcome[0].picture, outcome[1].picture);
  }
}

}  // namespace
