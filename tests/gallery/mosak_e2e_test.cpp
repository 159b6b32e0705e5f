// MOSAK end to end: the built program under the headless launcher on a drive
// of the test's own, checked from screenshots, exit statuses, the error
// stream and the launcher's trace.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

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
using mosaktest::Bars;
using mosaktest::CellShows;
using mosaktest::GalleryLabels;
using mosaktest::MosakDrive;
using mosaktest::SameRows;

using palmtop::StatusScriptOut;

// Both settings are needed for a gallery to open: without IconPath or without a usable MAXCONS the
// program ends with a fatal error, as the cases further down show.
std::string Settings(const std::string& iconPath, int maxIcons = 200) {
  return "[Settings]\nIconPath=" + iconPath + "\nMAXCONS=" + std::to_string(maxIcons) + "\n";
}

class Mosak : public ::testing::Test {
 protected:
  // File i holds picture i, which lets ExpectView work out the picture a cell should show from its
  // list index alone.
  void Icons(int count, const std::string& folder = "ICONS") {
    for (int i = 0; i < count; ++i) drive_.Write(folder + "/" + IconFile(i), Icon(i));
  }
  // The view shows list indices top.. top+43 and the cursor's frame.
  void ExpectView(const e2e::Picture& shot, int count, int top, int cursor) {
    for (int cell = 0; cell < 44; ++cell) {
      const int index = top + cell;
      const std::string icon = Icon(index);
      // A cell past the end of the list must be blank: with 50 icons and top 11, cell 39 stands
      // for index 50 and gets nullptr. The frame is expected only in the cursor's cell, so a frame
      // left behind elsewhere fails too.
      EXPECT_TRUE(CellShows(shot, cell, index < count ? &icon : nullptr, index == cursor))
          << "top " << top << ", cursor " << cursor;
    }
  }
  // The cursor counts from 0 and the bar from 1: Status(44, 50) gives " Viewing 45 of 50 (200
  // max)".
  std::string Status(int cursor, int count, int max = 200) {
    return " Viewing " + std::to_string(cursor + 1) + " of " + std::to_string(count) + " (" +
           std::to_string(max) + " max)";
  }
  MosakDrive drive_;
};

TEST_F(Mosak, TheGridWithFiveFortyFourAndFiftyIcons) {
  // Five icons leave most of the view blank, 44 fill its 4 rows of 11 exactly, and 50 run past it.
  for (int count : {5, 44, 50}) {
    MosakDrive drive;
    for (int i = 0; i < count; ++i) drive.Write("ICONS/" + IconFile(i), Icon(i));
    drive.Config(Settings("C:\\ICONS"));
    const e2e::RunResult run = drive.Run("");
    ASSERT_EQ(run.status, StatusScriptOut) << run.err;
    const e2e::Picture shot = drive.Shot("end.pbm");
    ExpectView(shot, count, 0, 0);
    EXPECT_TRUE(SameRows(shot, Bars().Top(Status(0, count), " 12/23/26  3:07 pm"), 0, 9));
    // The grid ends at row 187 (12 + 4 * 44 - 1) and the labels begin at 190, so starting at 188
    // also checks that the two rows between them are blank.
    EXPECT_TRUE(SameRows(shot, Bars().Labels(GalleryLabels), 188, 199));
    // The grid begins at (2, 12): the two rows above it and the two columns to its left must hold
    // no ink.
    EXPECT_EQ(shot.CountInk(0, 10, 639, 11) + shot.CountInk(0, 12, 1, 187), 0);
  }
}

TEST_F(Mosak, ALimitAboveTheListsSlotsIsTakenAsTheirNumber) {
  Icons(300);
  // 16 bits would make 32768 and 65536 nothing and 65736 two hundred.
  for (const int limit : {1000, 32768, 65536, 65736}) {
    SCOPED_TRACE(limit);
    drive_.Config(Settings("C:\\ICONS", limit));
    // 300 files are more than the 256 slots, so the bar must show 256 both as the count and as the
    // limit. END is expected to leave the cursor on the first icon.
    const e2e::RunResult run = drive_.Run("END");
    ASSERT_EQ(run.status, StatusScriptOut) << run.err;
    EXPECT_TRUE(SameRows(drive_.Shot("end.pbm"),
                         Bars().Top(Status(0, 256, 256), " 12/23/26  3:07 pm"), 0, 9));
  }
}

TEST_F(Mosak, AHugeSettingsFileIsReadUpToItsLimitAndSaysSo) {
  Icons(5);
  drive_.Config(Settings("C:\\ICONS"));
  const std::filesystem::path config = drive_.c() / "BIN" / "MOSAK.CFG";
  // Growing the file leaves the settings at its very start, well within the part that is read, so
  // the gallery must still open with its five icons.
  std::filesystem::resize_file(config, 4ULL << 30);  // a sparse 4 GB
  const e2e::RunResult run = drive_.Run("");
  ASSERT_EQ(run.status, StatusScriptOut) << run.err;
  EXPECT_NE(run.err.find("MOSAK.CFG: only the first 65535 bytes and 32767 lines are read"),
            std::string::npos)
      << run.err;
  EXPECT_TRUE(
      SameRows(drive_.Shot("end.pbm"), Bars().Top(Status(0, 5), " 12/23/26  3:07 pm"), 0, 9));
}

TEST_F(Mosak, ScrollsDownAndUpByRows) {
  Icons(50);
  drive_.Config(Settings("C:\\ICONS"));
  const auto shot = [&](const char* name) { return " " + drive_.ShotToken(name) + " "; };
  // The cursor goes 0, 11, 22, 33 (a), then 44, which scrolls one row (b). Five times RIGHT gives
  // 49, where DOWN finds no icon below (c). Three times UP gives 16, in the top row of the view
  // (d), and one more gives 5 and scrolls back (e). LEFT gives 4, and UP from the first row does
  // nothing (f).
  const e2e::RunResult run =
      drive_.Run("DOWN DOWN DOWN" + shot("a.pbm") + "DOWN" + shot("b.pbm") +
                 "RIGHT RIGHT RIGHT RIGHT RIGHT DOWN" + shot("c.pbm") + "UP UP UP" + shot("d.pbm") +
                 "UP" + shot("e.pbm") + "LEFT UP" + shot("f.pbm") + "F10");
  ASSERT_EQ(run.status, 0) << run.err;
  ExpectView(drive_.Shot("a.pbm"), 50, 0, 33);
  ExpectView(drive_.Shot("b.pbm"), 50, 11, 44);
  EXPECT_TRUE(
      SameRows(drive_.Shot("b.pbm"), Bars().Top(Status(44, 50), " 12/23/26  3:07 pm"), 0, 9));
  ExpectView(drive_.Shot("c.pbm"), 50, 11, 49);
  ExpectView(drive_.Shot("d.pbm"), 50, 11, 16);
  ExpectView(drive_.Shot("e.pbm"), 50, 0, 5);
  ExpectView(drive_.Shot("f.pbm"), 50, 0, 4);
}

TEST_F(Mosak, TheClockFollowsTheSettingsFile) {
  struct Case {
    int date, time;
    std::size_t size;  // 0: no settings file
    const char* clock;
    const char* right;
  };
  // The 15-byte file just reaches the time format at offset 14, so formats 0 and 0 are used. The
  // 14-byte file ends before it, and then the date format 6 is not used either: the clock looks as
  // it does with no file. Formats 11 and 10 give that same clock.
  const Case cases[] = {
      {0, 0, 0, "2026-12-23T15:07:09", " 12/23/26  3:07 pm"},
      {3, 1, 32, "1995-01-02T15:07:09", " 01/02/95  3:07 pm"},
      {6, 5, 32, "1995-01-02T15:07:09", " 95-01-02 15h07m09s"},
      {0, 0, 15, "2026-12-23T00:00:00", " 23-Dec-26 12:00:00 am"},
      {4, 2, 32, "2026-06-05T12:30:01", " 05/06/26 12:30:01"},
      {9, 7, 32, "2026-06-05T09:05:00", " 05.06  9.05"},
      {11, 10, 32, "2026-12-23T15:07:09", " 12/23/26  3:07 pm"},
      {6, 5, 14, "2026-12-23T15:07:09", " 12/23/26  3:07 pm"},
  };
  for (const Case& c : cases) {
    // A new drive for each case keeps one case's settings file from reaching the next; the case of
    // size 0 needs a drive that has none.
    MosakDrive drive;
    drive.Write("ICONS/A.ICN", Icon(0));
    drive.Config(Settings("C:\\ICONS"));
    if (c.size > 0) drive.Setup(c.date, c.time, c.size);
    const e2e::RunResult run = drive.Run("", {}, c.clock);
    ASSERT_EQ(run.status, StatusScriptOut) << run.err;
    EXPECT_TRUE(SameRows(drive.Shot("end.pbm"), Bars().Top(Status(0, 1), c.right), 0, 9))
        << c.right;
  }
}

TEST_F(Mosak, EscF10AndQQuitWithStatusZeroAndOtherKeysDoNot) {
  Icons(3);
  drive_.Config(Settings("C:\\ICONS"));
  for (const char* quit : {"ESC", "F10", "\"q\"", "\"Q\""}) {
    // The keys before the quit key must be ignored. RIGHT after it is never read; if the quit key
    // did nothing, the script would run out and the status would be StatusScriptOut, not 0.
    const e2e::RunResult run = drive_.Run(std::string("\"a\" F9 ") + quit + " RIGHT");
    EXPECT_EQ(run.status, 0) << quit << run.err;
    EXPECT_EQ(run.err, "");
  }
  EXPECT_EQ(drive_.Run("\"a\" F9 \"x\" SPACE").status, StatusScriptOut);
}

TEST_F(Mosak, RescanShowsIconsThatAppeared) {
  Icons(5);
  // NEW.ICN is a link to a file the launcher writes while MOSAK waits for the
  // key before F5: so the drive gains an icon in the middle of the run.
  const fs::path made = drive_.temp() / "made.pbm";
  // Until the launcher writes made.pbm the link points to nothing, and the first scan must not
  // count it: the bar says 5 icons before F5 and 6 after.
  fs::create_symlink(made, drive_.c() / "ICONS" / "NEW.ICN");
  drive_.Config(Settings("C:\\ICONS"));
  const e2e::RunResult run = drive_.Run("RIGHT " + drive_.ShotToken("before.pbm") + " " +
                                        drive_.ShotToken("made.pbm") + " F5 RIGHT");
  ASSERT_EQ(run.status, StatusScriptOut) << run.err;
  const e2e::Picture before = drive_.Shot("before.pbm");
  const e2e::Picture after = drive_.Shot("end.pbm");
  EXPECT_TRUE(SameRows(before, Bars().Top(Status(1, 5), " 12/23/26  3:07 pm"), 0, 9));
  // The cursor was on index 1 before F5 and RIGHT takes it to 2, so the rescan must have kept its
  // place.
  EXPECT_TRUE(SameRows(after, Bars().Top(Status(2, 6), " 12/23/26  3:07 pm"), 0, 9));
  const std::string icon = Icon(4);
  EXPECT_TRUE(CellShows(after, 4, &icon));
  EXPECT_TRUE(CellShows(before, 5, nullptr));
  // What NEW.ICN holds is a screenshot, not an icon, so no exact picture is expected, only some
  // ink. The area leaves out the cell's two-pixel border, where a cursor's frame would be.
  EXPECT_GT(after.CountInk(2 + 58 * 5 + 2, 14, 2 + 58 * 5 + 55, 53), 0) << "NEW.ICN not drawn";
}

TEST_F(Mosak, IconFilesThatAreNotIconsNeitherCrashNorSpoilTheOthers) {
  std::string wide = Icon(0);
  // The width is in bytes 4 and 5, low byte first: 0x80 + 2 * 256 = 640. The file itself stays as
  // short as an ordinary icon, so its header promises far more rows and columns than there is data
  // for.
  wide[4] = static_cast<char>(0x80);  // claims 640 x 200
  wide[5] = 2;
  wide[6] = static_cast<char>(200);
  std::string random(3000, '\0');
  // A fixed seed gives the same 3000 bytes in every run, so a failure can be repeated.
  uint32_t seed = 5;
  for (char& ch : random) {
    seed = seed * 1664525u + 1013904223u;
    ch = static_cast<char>(seed >> 24);
  }
  const std::string bad[] = {"", "abc", std::string(65536, '\xFF'), random};
  for (int i = 0; i < 4; ++i) drive_.Write("BAD/B" + std::to_string(i) + ".ICN", bad[i]);
  drive_.Write("BAD/WIDE.ICN", wide);
  Icons(3);
  // ICONS comes first and fills cells 0 to 2; the five bad files follow from cell 3, the empty one
  // there and the 64 KB one in cell 5.
  drive_.Config(Settings("C:\\ICONS;C:\\BAD"));
  // Seven times RIGHT puts the cursor on each of the eight entries up to index 7, and LEFT leaves
  // it on 6, away from the two cells checked for being blank.
  const e2e::RunResult run = drive_.Run("RIGHT RIGHT RIGHT RIGHT RIGHT RIGHT RIGHT LEFT");
  ASSERT_EQ(run.status, StatusScriptOut) << run.err;
  const e2e::Picture shot = drive_.Shot("end.pbm");
  EXPECT_TRUE(SameRows(shot, Bars().Top(Status(6, 8), " 12/23/26  3:07 pm"), 0, 9));
  EXPECT_TRUE(CellShows(shot, 3, nullptr)) << "an empty file drew something";
  EXPECT_TRUE(CellShows(shot, 5, nullptr)) << "a 64 KB file drew something";
}

// The message is given without the "Fatal error: " before it and the line end after it, which the
// test adds. The error stream must hold exactly that and nothing more.
struct Fatal {
  const char* what;
  const char* config;  // nullptr: no MOSAK.CFG
  int icons;
  std::vector<std::string> options;
  int status;
  const char* message;
};

TEST_F(Mosak, FatalErrorsEndWithTheirMessageAndStatus) {
  const Fatal cases[] = {
      {"no MOSAK.CFG", nullptr, 3, {}, 1, "No IconPath under [Settings] in MOSAK.CFG"},
      {"no IconPath",
       "[Settings]\nMAXCONS=200\n",
       3,
       {},
       1,
       "No IconPath under [Settings] in MOSAK.CFG"},
      {"IconPath elsewhere",
       "IconPath=C:\\ICONS\n[Other]\nIconPath=C:\\ICONS\n",
       3,
       {},
       1,
       "No IconPath under [Settings] in MOSAK.CFG"},
      {"no icons",
       "[Settings]\nIconPath=C:\\NONE;C:\\BIN\nMAXCONS=200\n",
       3,
       {},
       1,
       "No icons found"},
      {"no MAXCONS", "[Settings]\nIconPath=C:\\ICONS\n", 3, {}, 1, "No icons found"},
      {"MAXCONS not a number",
       "[Settings]\nIconPath=C:\\ICONS\nMAXCONS=20 icons\n",
       3,
       {},
       1,
       "No icons found"},
      {"no heap",
       "[Settings]\nIconPath=C:\\ICONS\nMAXCONS=200\n",
       3,
       {"--heap", "0"},
       99,
       "VokMemFail: Out of memory !"},
      {"heap for the configuration only",
       "[Settings]\nIconPath=C:\\ICONS\nMAXCONS=200\n",
       44,
       {"--heap", "1000"},
       99,
       "VokMemFail: Out of memory !"},
      {"no graphics service",
       "[Settings]\nIconPath=C:\\ICONS\nMAXCONS=200\n",
       3,
       {"--no-cgagraph"},
       1,
       "Init failed - CGAGRAPH not loaded ?"},
  };
  for (const Fatal& c : cases) {
    MosakDrive drive;
    for (int i = 0; i < c.icons; ++i) drive.Write("ICONS/" + IconFile(i), Icon(i));
    if (c.config != nullptr) drive.Config(c.config);
    // A loader that is not there: the service stays away.
    setenv("CGAGRAPH", "C:\\BIN\\NONE.EXE", 1);
    // If a case did not fail, F10 would end the program with status 0, which no case expects.
    const e2e::RunResult run = drive.Run("F10", c.options);
    unsetenv("CGAGRAPH");
    EXPECT_EQ(run.status, c.status) << c.what;
    EXPECT_EQ(run.err, std::string("Fatal error: ") + c.message + "\n") << c.what;
    EXPECT_EQ(run.out, "") << c.what;
  }
  // Outside any virtual palmtop there is no graphics service either.
  const e2e::RunResult bare = e2e::Run({e2e::Bin("mosak")});
  EXPECT_EQ(bare.status, 1);
  EXPECT_EQ(bare.err, "Fatal error: Init failed - CGAGRAPH not loaded ?\n");
}

TEST_F(Mosak, TheLoaderRunsAtStartAndAtTheEndOnlyWhenTheServiceWasAway) {
  Icons(3);
  drive_.Config(Settings("C:\\ICONS"));
  for (bool away : {true, false}) {
    const fs::path trace = drive_.temp() / "trace.txt";
    std::vector<std::string> options = {"--trace", trace.string()};
    if (away) options.push_back("--no-cgagraph");
    const e2e::RunResult run = drive_.Run("\"q\"", options);
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<std::string> events;
    std::istringstream lines(e2e::ReadFile(trace));
    // Reduces the trace to the events whose order matters: program starts cut down to the text
    // from START on, the loader's own lines, and one "key" for each read of the keyboard. The
    // comparison is exact, so an extra start or key read fails as well.
    for (std::string line; std::getline(lines, line);) {
      if (line.find(" START ") != std::string::npos)
        events.push_back(line.substr(line.find("START")));
      if (line.rfind("CGAGRAPH ", 0) == 0) events.push_back(line);
      if (line.find("INT 16 AX=1000") != std::string::npos) events.push_back("key");
    }
    std::vector<std::string> expected = {"START C:\\BIN\\MOSAK.EXE"};
    if (away) {
      // The loader must run before the first key is read and again after the last, the second time
      // taking the service away. When the service was there already, neither start may appear.
      expected = {"START C:\\BIN\\MOSAK.EXE", "START Z:\\cgagraph", "CGAGRAPH resident", "key",
                  "START Z:\\cgagraph",       "CGAGRAPH removed"};
    } else {
      expected.push_back("key");
    }
    EXPECT_EQ(events, expected) << (away ? "--no-cgagraph" : "resident");
  }
}

TEST_F(Mosak, TheDemoDriveOpensAFullGallery) {
  const fs::path demo = e2e::BuildDir() / "demo";
  ASSERT_TRUE(fs::exists(demo / "C" / "BIN" / "MOSAK.CFG")) << "the build assembles the demo drive";
  e2e::TempDir copy;
  e2e::CopyTree(demo, copy.path());
  int icons = 0;
  // directory_iterator does not go into subfolders, so ICONS/TOOLS is named on its own. The count
  // is compared with the bar, so the demo's IconPath must cover exactly these folders and its
  // MAXCONS must be 200.
  for (const char* folder : {"ICONS", "ICONS/TOOLS", "WINICONS"})
    for (const auto& entry : fs::directory_iterator(copy.path() / "C" / folder))
      icons += entry.path().extension() == ".ICN" ? 1 : 0;
  EXPECT_GE(icons, 60);
  // The command line is built here because MosakDrive::Run sets up drive C only and the demo has a
  // drive D as well.
  const e2e::RunResult run = e2e::RunPalmtop(
      {"--headless", "--clock", mosaktest::Clock, "--drive", "C=" + (copy.path() / "C").string(),
       "--drive", "D=" + (copy.path() / "D").string(), "--keys",
       "shot:" + (copy.path() / "first.pbm").string() + " DOWN DOWN DOWN DOWN", "--screenshot",
       (copy.path() / "end.pbm").string(), mosaktest::Program});
  ASSERT_EQ(run.status, StatusScriptOut) << run.err;
  const e2e::Picture first = e2e::ReadPicture(copy.path() / "first.pbm");
  const e2e::Picture scrolled = e2e::ReadPicture(copy.path() / "end.pbm");
  EXPECT_TRUE(SameRows(first, Bars().Top(Status(0, icons), " 12/23/26  3:07 pm"), 0, 9));
  for (int cell = 0; cell < 44; ++cell) {
    const int left = 2 + 58 * (cell % 11) + 7, top = 12 + 44 * (cell / 11) + 6;
    // Only the 44 by 32 icon area inside the cell is counted, so the cursor's frame on cell 0
    // cannot pass for an icon.
    EXPECT_GT(first.CountInk(left, top, left + 43, top + 31), 30) << "cell " << cell;
  }
  // Four times DOWN goes from 0 to 44, the first icon below the opening view, so the grid has
  // scrolled by a row. At least 60 icons make sure index 44 exists.
  EXPECT_TRUE(SameRows(scrolled, Bars().Top(Status(44, icons), " 12/23/26  3:07 pm"), 0, 9));
  EXPECT_NE(first.CountInk(2, 12, 639, 187), scrolled.CountInk(2, 12, 639, 187));
}

}  // namespace
