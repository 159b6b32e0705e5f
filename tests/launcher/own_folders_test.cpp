// `palmtop --gallery DIR...` and `palmtop --looksee FILE|DIR`: the user's own
// folders as drives E: onwards, whatever their host names, the settings drive
// C: made once in the configuration folder and then the user's, the programs
// from the program drive; the keys work on the folders and nothing else is
// written.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/e2e.h"

namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

// The tests copy icons out of the built demo and work on the copies, so the demo must be built
// before they run.
const fs::path Icons = e2e::BuildDir() / "demo" / "C" / "ICONS";
const fs::path WinIcons = e2e::BuildDir() / "demo" / "C" / "WINICONS";

// GoogleTest makes a new fixture object for each test, so every test starts with its own temporary
// tree. SetUp points the home, data and configuration folders into that tree, which lets a test
// tell exactly what a run has written.
class OwnFolders : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("HOME", (tmp_ / "home").c_str(), 1);
    setenv("XDG_DATA_HOME", (tmp_ / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (tmp_ / "config").c_str(), 1);
    // Only the home folder is made here. The data folder must stay absent, because a later check
    // takes its existence as proof that a run wrote there.
    fs::create_directories(tmp_ / "home");
    // Over 59 characters as a DOS path, and no 8.3 name on the way.
    first_ = tmp_ / "home" / "My palmtop icons, kept since 1998" /
             "and sorted by what they show, tools first";
    second_ = tmp_ / "home" / "more.icons";
    fs::create_directories(first_);
    fs::create_directories(second_);
    // Three icons here and two in the second folder give the five that the grid check counts on.
    // ANCHOR.ICN is the one the Delete key removes.
    for (const char* name : {"ANCHOR.ICN", "BELL.ICN", "BOOK.ICN"})
      fs::copy_file(Icons / name, first_ / name);
    for (const char* name : {"CALC.ICN", "CLOCK.ICN"}) fs::copy_file(Icons / name, second_ / name);
  }
  void TearDown() override {
    for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"}) unsetenv(name);
  }
  // Runs the launcher headless at a fixed clock time, with the trace and the final screen going to
  // the same two paths on every call. A test that needs an earlier run's picture must read it
  // before calling this again.
  e2e::RunResult Run(const std::string& keys, Args tail) {
    Args a{"--headless", "--clock",      "2026-12-24T12:00:00",      "--trace", trace(), "--keys",
           keys,         "--screenshot", (tmp_ / "end.pbm").string()};
    // The tail has to come last, since the launcher refuses options placed after the folders of
    // --gallery.
    a.insert(a.end(), tail.begin(), tail.end());
    return e2e::RunPalmtop(a);
  }
  std::string trace() const { return (tmp_ / "trace.log").string(); }
  std::string Trace() const { return e2e::ReadFile(trace()); }
  fs::path Settings() const { return tmp_ / "config" / "mosak" / "BIN" / "MOSAK.CFG"; }
  e2e::TempDir tmp_;
  fs::path first_, second_;
};

TEST_F(OwnFolders, TheGalleryListsEachFolderAsADriveInTheOrderGiven) {
  const e2e::RunResult r = Run("", {"--gallery", first_.string(), second_.string()});
  // Status 124 is what a run gives when its keys do not end the program, as with the empty key
  // string here. Runs whose keys quit are expected to give 0.
  ASSERT_EQ(r.status, 124) << r.err;
  const std::string trace = Trace();
  EXPECT_NE(trace.find("palmtop START C:\\BIN\\MOSAK.EXE"), std::string::npos) << trace;
  const std::size_t e = trace.find("\"E:\\*.ICN\""), f = trace.find("\"F:\\*.ICN\"");
  ASSERT_NE(e, std::string::npos) << trace;
  ASSERT_NE(f, std::string::npos) << trace;
  EXPECT_LT(e, f);
  // Five icons, one grid row: the sixth cell is empty, the fifth is not.
  const e2e::Picture end = e2e::ReadPicture(tmp_ / "end.pbm");
  // Cells are 58 pixels wide from x = 2, and the check stays 4 pixels inside each edge. The fifth
  // cell is therefore looked at from 238 to 288 and the sixth from 296 to 346.
  EXPECT_GT(end.CountInk(2 + 58 * 4 + 4, 16, 2 + 58 * 5 - 4, 52), 20);
  EXPECT_EQ(end.CountInk(2 + 58 * 5 + 4, 16, 2 + 58 * 6 - 4, 52), 0);
  // The settings drive is made once, from the demo's.
  ASSERT_TRUE(fs::exists(Settings()));
  EXPECT_TRUE(fs::exists(tmp_ / "config" / "mosak" / "_DAT" / "SETUP.ENV"));
  // The path names G: as well, although this run has only E: and F:.
  EXPECT_NE(e2e::ReadFile(Settings()).find("IconPath=E:\\;F:\\;G:\\"), std::string::npos);
}

TEST_F(OwnFolders, TheUsersSettingsStayAndCount) {
  // The first run makes the settings file, so the next step replaces one that the launcher itself
  // wrote.
  ASSERT_EQ(Run("", {"--gallery", first_.string()}).status, 124);
  // The first folder holds three icons, so a limit of one shows on the screen whether these
  // settings were read: the second cell, x from 64 to 114, must then be empty.
  const std::string mine = "[Settings]\nIconPath=E:\\\nMAXCONS=1\n";
  e2e::WriteFile(Settings(), mine);
  const e2e::RunResult r = Run("", {"--gallery", first_.string()});
  ASSERT_EQ(r.status, 124) << r.err;
  EXPECT_EQ(e2e::ReadFile(Settings()), mine);
  const e2e::Picture end = e2e::ReadPicture(tmp_ / "end.pbm");
  EXPECT_EQ(end.CountInk(2 + 58 + 4, 16, 2 + 58 * 2 - 4, 52), 0) << "one icon at most";
}

// Delete (F4), New (F2, the editor), LOOKSEE (F7) on the folders; every
// file outside them is as it was, the demo's data not even copied.
TEST_F(OwnFolders, TheKeysWorkOnTheFoldersAndNothingElseIsWritten) {
  // This run makes the settings drive before the snapshots are taken. Without it the drive would
  // first appear during the run under test and the comparison would fail.
  ASSERT_EQ(Run("", {"--gallery", first_.string(), second_.string()}).status, 124);
  const auto build = e2e::FilesUnder(e2e::BuildDir() / "programs");
  const auto settings = e2e::FilesUnder(tmp_ / "config");
  // F4 and "y" delete the icon under the cursor, F2 to the first F10 make and save a new one, F7
  // to the second F10 go through LOOKSEE, and "q" ends the gallery.
  const e2e::RunResult r = Run("F4 \"y\" F2 SPACE F3 \"robot\" ENTER F10 F7 ESC F10 \"q\"",
                               {"--gallery", first_.string(), second_.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(fs::exists(first_ / "ANCHOR.ICN")) << "deleted";
  EXPECT_TRUE(fs::exists(first_ / "ROBOT.ICN")) << "a new icon goes into the first folder";
  EXPECT_NE(Trace().find("DOS exec \"D:\\BIN\\LOOKSEE.EXE\" \"E:\\\" -> 0"), std::string::npos)
      << Trace();
  EXPECT_EQ(e2e::FilesUnder(second_).size(), 2u);
  EXPECT_TRUE(e2e::FilesUnder(tmp_ / "config") == settings);
  EXPECT_TRUE(e2e::FilesUnder(e2e::BuildDir() / "programs") == build);
  EXPECT_FALSE(fs::exists(tmp_ / "data"));
}

TEST_F(OwnFolders, LookseeShowsAFileAndBrowsesItsFolderOrStartsInAFolder) {
  fs::copy_file(WinIcons / "STAR.ICO", second_ / "STAR.ICO");
  e2e::RunResult r = Run("ESC F10", {"--looksee", (second_ / "STAR.ICO").string()});
  ASSERT_EQ(r.status, 0) << r.err;
  std::string trace = Trace();
  EXPECT_NE(trace.find("palmtop START D:\\BIN\\LOOKSEE.EXE E:\\STAR.ICO"), std::string::npos);
  EXPECT_NE(trace.find("DOS open \"E:\\STAR.ICO\""), std::string::npos) << trace;
  // Read now, as the next run writes its screen to the same file.
  const e2e::Picture file = e2e::ReadPicture(tmp_ / "end.pbm");
  // F4 then browses the file's folder for its kind: STAR.ICO again.
  r = Run("ESC F4 F10", {"--looksee", second_.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  trace = Trace();
  EXPECT_NE(trace.find("\"E:\\*.icn\""), std::string::npos) << trace;
  EXPECT_NE(trace.find("DOS open \"E:\\CALC.ICN\""), std::string::npos) << trace;
  // FirstDifference gives an empty string for equal pictures, so this requires the two screens to
  // differ.
  EXPECT_NE(e2e::FirstDifference(file, e2e::ReadPicture(tmp_ / "end.pbm")), "");
}

TEST_F(OwnFolders, WhatCannotBeShownIsRefused) {
  // The file really exists, so the refusal must come from its name and not from a missing file.
  e2e::WriteFile(second_ / "a long name.ico", "x");
  struct Case {
    Args args;
    std::string says;
  } cases[] = {
      {{"--gallery"}, "--gallery needs a folder"},
      {{"--gallery", (second_ / "CALC.ICN").string()}, "not a folder"},
      {{"--gallery", (tmp_ / "nothing").string()}, "no such file or folder"},
      {{"--gallery", second_.string(), (second_ / ".").string()}, "is given twice"},
      {{"--drive", "E=" + second_.string(), "--gallery", first_.string()}, "drive E: is given"},
      {{"--demo", "--gallery", first_.string()}, "goes with neither --demo"},
      {{"--gallery", first_.string(), "--headless"}, "options go before the folders"},
      {{"--looksee", (second_ / "a long name.ico").string()}, "only DOS 8.3 names"},
      {{"--looksee", first_.string(), second_.string()}, "--looksee takes one file or folder"},
  };
  // The arguments go to the launcher as they stand, without the options Run puts in front, so each
  // case controls their order. Status 125 marks a refusal, apart from the 124 and 0 of runs that
  // started.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    const e2e::RunResult r = e2e::RunPalmtop(c.args);
    EXPECT_EQ(r.status, 125);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
}

}  // namespace
