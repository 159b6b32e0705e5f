// F4 and Del end to end: the "Delete Icon ?" box where its layout puts it,
// with its buttons and the Yes, No, Cancel and OK labels above F3, F6, F9
// and F10; the answers; files DOS refuses to delete; and the last icon.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "gallery_session.h"
#include "launcher/launcher.h"
#include "mosak_drive.h"

namespace {

namespace fs = std::filesystem;
using gallerytest::Icon;
using gallerytest::IconFile;
using mosaktest::Bars;
using mosaktest::CellShows;
using mosaktest::MosakDrive;
using mosaktest::SameRows;

using palmtop::StatusScriptOut;

class Delete : public ::testing::Test {
 protected:
  void Icons(int count) {
    for (int i = 0; i < count; ++i) drive_.Write("ICONS/" + IconFile(i), Icon(i));
    drive_.Config("[Settings]\nIconPath=C:\\ICONS\nMAXCONS=200\n");
  }
  fs::path Host(int number) const { return drive_.c() / "ICONS" / IconFile(number); }
  std::string Shot(const std::string& name) { return drive_.ShotToken(name) + " "; }
  e2e::Picture Picture(const std::string& name) { return drive_.Shot(name); }
  MosakDrive drive_;
};

TEST_F(Delete, TheQuestionIsACentredBoxWithYesAndNoAndTheirKeyLabels) {
  Icons(20);
  const e2e::RunResult run =
      drive_.Run(Shot("before.pbm") + "F4 " + Shot("box.pbm") + "\"n\" " + Shot("after.pbm"));
  ASSERT_EQ(run.status, StatusScriptOut) << run.err;
  const e2e::Picture box = Picture("box.pbm"), before = Picture("before.pbm");
  // The window (248, 69)-(392, 130): a two-pixel frame under a title bar.
  for (int y : {69, 100, 130}) {
    EXPECT_TRUE(box.at(248, y) && box.at(249, y)) << y;
    EXPECT_TRUE(box.at(392, y) && box.at(391, y)) << y;
  }
  EXPECT_FALSE(box.at(250, 95));
  EXPECT_TRUE(box.at(300, 129) && box.at(300, 130));
  EXPECT_EQ(box.CountInk(248, 69, 254, 80), 7 * 12) << "the title bar, left of the title";
  EXPECT_LT(box.CountInk(255, 70, 384, 80), 130 * 11) << "the title, from x = 255";
  // Its shadow, from x 393 to 398 and y 131 to 134, with a blank column at 253.
  EXPECT_GT(box.CountInk(393, 73, 398, 134), 0);
  EXPECT_EQ(box.CountInk(253, 131, 253, 134), 0);
  // Yes at (254, 100)-(319, 121), the default: three-pixel edges all round,
  // an ink face (focused). No at (322, 100)-(387, 121): one-pixel left edge.
  EXPECT_TRUE(box.at(254, 110) && box.at(255, 110) && box.at(256, 110));
  EXPECT_TRUE(box.at(258, 110)) << "Yes is focused";
  EXPECT_FALSE(box.at(254, 100)) << "a rounded corner";
  EXPECT_TRUE(box.at(322, 110));
  EXPECT_FALSE(box.at(323, 110));
  EXPECT_TRUE(box.at(387, 110) && box.at(386, 110) && box.at(385, 110));
  EXPECT_FALSE(box.at(384, 110));
  // Nothing else changed, but for the cursor's frame on cell 0, which is off
  // while a key is handled.
  EXPECT_EQ(e2e::FirstDifference(box, before, 60, 0, 639, 68), "");
  EXPECT_EQ(e2e::FirstDifference(box, before, 0, 0, 59, 11), "");
  EXPECT_EQ(e2e::FirstDifference(box, before, 0, 135, 639, 189), "");
  EXPECT_TRUE(SameRows(box,
                       Bars().Labels({nullptr, nullptr, "Yes", nullptr, nullptr, "No", nullptr,
                                      nullptr, "Cancel", "OK"}),
                       190, 199));
  EXPECT_EQ(Picture("after.pbm"), before) << "No puts the grid and the bar back";
  EXPECT_TRUE(fs::exists(Host(0)));
}

TEST_F(Delete, YesDeletesAndEveryOtherAnswerKeeps) {
  struct Row {
    const char* keys;
    bool deleted;
  };
  const Row rows[] = {
      {"F4 F3", true},  {"DEL \"y\"", true},     {"F4 ENTER", true},        {"F4 A-Y", true},
      {"F4 F10", true}, {"F4 F6", false},        {"DEL \"N\"", false},      {"F4 ESC", false},
      {"F4 F9", false}, {"F4 TAB ENTER", false}, {"F4 RIGHT SPACE", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.keys);
    MosakDrive drive;
    for (int i = 0; i < 3; ++i) drive.Write("ICONS/" + IconFile(i), Icon(i));
    drive.Config("[Settings]\nIconPath=C:\\ICONS\nMAXCONS=200\n");
    const e2e::RunResult run = drive.Run(std::string(row.keys) + " " + drive.ShotToken("x.pbm"));
    ASSERT_EQ(run.status, StatusScriptOut) << run.err;
    EXPECT_EQ(fs::exists(drive.c() / "ICONS" / IconFile(0)), !row.deleted);
    const std::string first = Icon(row.deleted ? 1 : 0);
    EXPECT_TRUE(CellShows(drive.Shot("x.pbm"), 0, &first, true));
  }
}

TEST_F(Delete, AFileDosRefusesStaysListedAndTheGalleryGoesOn) {
  Icons(3);
  fs::permissions(Host(1),
                  fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  const e2e::RunResult run =
      drive_.Run("RIGHT " + Shot("before.pbm") + "F4 F3 " + Shot("after.pbm") + "RIGHT ESC");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(fs::exists(Host(1)));
  EXPECT_EQ(Picture("before.pbm"), Picture("after.pbm"));
}

TEST_F(Delete, DeletingTheLastIconEndsWithNoIconsFound) {
  Icons(1);
  const e2e::RunResult run = drive_.Run("F4 F3");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "Fatal error: No icons found\n");
  EXPECT_FALSE(fs::exists(Host(0)));
}

}  // namespace
