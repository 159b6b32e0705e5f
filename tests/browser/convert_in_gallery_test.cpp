// LOOKSEE started from MOSAK (F7): the icon it converts is listed by MOSAK
// after a rescan (F5), with the same pixels in the grid's cell as in
// LOOKSEE's actual-size view.

#include <gtest/gtest.h>

#include <optional>

#include "looksee_icon_fixture.h"

namespace {

using namespace icontest;
namespace fs = std::filesystem;

// The cell (column, row) of the grid whose icon, at (58c + 9, 44r + 18),
// shows these pixels.
std::optional<std::pair<int, int>> CellShowing(const e2e::Picture& shot,
                                               const PalmtopImage& image) {
  // Cells are tried row by row and the first exact match wins, so of two equal icons the earlier
  // is reported. Column 2 of row 1 starts at (125, 62); the last cell, column 10 of row 3, ends at
  // (632, 181).
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 11; ++c) {
      // One differing pixel clears the flag, and both loops stop because they test it too.
      bool same = true;
      for (int y = 0; y < 32 && same; ++y)
        for (int x = 0; x < 44 && same; ++x)
          same = shot.at(58 * c + 9 + x, 44 * r + 18 + y) == icons::PalmtopPixel(image, x, y);
      if (same) return std::make_pair(c, r);
    }
  return std::nullopt;
}

// What LOOKSEE's actual-size view shows at (30, 100).
PalmtopImage ActualSize(const e2e::Picture& shot) {
  // Starting from a blank image gives a complete PalmtopImage, in which only the 44 by 32 pixels
  // are then set from the screen.
  PalmtopImage image = icons::BlankPalmtopImage();
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 44; ++x) icons::SetPalmtopPixel(image, x, y, shot.at(30 + x, 100 + y));
  return image;
}

class ConvertInGalleryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp keeps the test body from running, so a tree without MOSAK reports skipped
    // tests instead of failed ones.
    if (!fs::exists(e2e::Bin("mosak"))) GTEST_SKIP() << "mosak is not built in this tree";
  }
  e2e::RunResult RunMosak(const fs::path& c, const std::string& keys) {
    // Drive D is an empty folder that must exist before it is mapped; creating it again does no
    // harm. The clock is given a fixed time, so the run does not depend on the real one.
    fs::create_directories(work_ / "D");
    return e2e::RunPalmtop({"--headless", "--clock", "2026-12-23T10:00:00", "--drive",
                            "C=" + c.string(), "--drive", "D=" + (work_ / "D").string(), "--keys",
                            keys, "C:\\BIN\\MOSAK.EXE"});
  }
  // Shot and Picture take the same name: the first makes the key token that saves the screen, with
  // the space that separates it from the next key, and the second reads that file after the run.
  std::string Shot(const std::string& name) { return "shot:" + (work_ / name).string() + " "; }
  e2e::Picture Picture(const std::string& name) { return e2e::ReadPicture(work_ / name); }
  e2e::TempDir work_;
};

TEST_F(ConvertInGalleryTest, ConvertedIconIsListedAfterARescan) {
  const fs::path c = work_ / "C";
  fs::create_directories(c / "BIN");
  fs::create_directories(c / "WIN");
  fs::copy_file(e2e::Bin("mosak"), c / "BIN" / "MOSAK.EXE");
  fs::copy_file(e2e::Bin("looksee"), c / "BIN" / "LOOKSEE.EXE");
  // The settings point both programs at C:\WIN. IconBrowse names the program that F7 starts, and
  // BrowsePath is the directory LOOKSEE must offer.
  e2e::WriteFile(c / "BIN" / "MOSAK.CFG",
                 "[Settings]\nIconPath=C:\\WIN\nMAXCONS=50\nIconBrowse=C:\\BIN\\LOOKSEE.EXE\n"
                 "BrowsePath=C:\\WIN\n");
  // OLD.ICN is the control: it must be in the grid before and after the rescan, which shows that
  // the new icon was added and did not take its place.
  const PalmtopImage old = RandomPalmtopImage(31);
  e2e::WriteFile(c / "WIN" / "OLD.ICN", Bytes(old));
  const WindowsPixels pixels = RandomWindowsPixels(32);
  e2e::WriteFile(c / "WIN" / "PAINT.ICO", Bytes(pixels));

  // LOOKSEE: Select dir (C:\WIN offered) with Windows icons, Convert under
  // the proposed name, quit; MOSAK: rescan.
  const e2e::RunResult run = RunMosak(
      c, Shot("before.pbm") + "F7 SPACE F3 TAB SPACE ENTER " + Shot("looksee.pbm") +
             "F8 ENTER SPACE F10 " + Shot("back.pbm") + "F5 " + Shot("rescanned.pbm") + "F10");
  ASSERT_EQ(run.status, 0) << run.err;
  const e2e::Picture looksee = Picture("looksee.pbm");
  ExpectShown(looksee, Converted(pixels), "PAINT.ICO", true);
  EXPECT_TRUE(browsertest::TextShows(browsertest::Ink(looksee), 31 * 8, 1, 0x0808, "C:\\WIN", true))
      << "LOOKSEE starts in MOSAK's BrowsePath";
  ASSERT_TRUE(fs::exists(c / "WIN" / "PAINT.ICN"));
  // The gallery is compared with what LOOKSEE really drew, not with a computed image, so the two
  // programs are checked against each other.
  const PalmtopImage shown = ActualSize(looksee);
  EXPECT_TRUE(CellShowing(Picture("back.pbm"), shown)) << "listed as soon as LOOKSEE ends";
  EXPECT_TRUE(CellShowing(Picture("back.pbm"), old));
  const auto cell = CellShowing(Picture("rescanned.pbm"), shown);
  ASSERT_TRUE(cell) << "the new icon is in the grid after F5";
  EXPECT_TRUE(CellShowing(Picture("rescanned.pbm"), old));
}

TEST_F(ConvertInGalleryTest, OnTheDemoDrive) {
  const fs::path demo = e2e::BuildDir() / "demo" / "C";
  // The demo drive is built separately; without the icon or LOOKSEE on it there is nothing to try.
  if (!fs::exists(demo / "WINICONS" / "APPLE.ICO") || !fs::exists(demo / "BIN" / "LOOKSEE.EXE"))
    GTEST_SKIP() << "the demo drive with its Windows icons is not built";
  const fs::path c = work_ / "C";
  // The test works on a copy, so the built demo drive stays as it is.
  e2e::CopyTree(demo, c);
  // The demo may already hold a converted icon. With it removed, the file found after the run must
  // have been written by this run; removing a file that is not there is no error.
  fs::remove(c / "WINICONS" / "APPLE.ICN");
  const e2e::RunResult run =
      RunMosak(c, "F7 " + Shot("about.pbm") + "SPACE F3 TAB SPACE ENTER " + Shot("apple.pbm") +
                      "F8 ENTER SPACE F10 F5 " + Shot("rescanned.pbm") +
                      "DOWN DOWN DOWN DOWN DOWN DOWN DOWN END " + Shot("end.pbm") + "F10");
  ASSERT_EQ(run.status, 0) << run.err;
  const e2e::Picture apple = Picture("apple.pbm");
  EXPECT_TRUE(
      browsertest::TextShows(browsertest::Ink(apple), 31 * 8, 1, 0x0808, "C:\\WINICONS", true));
  EXPECT_TRUE(browsertest::TextShows(browsertest::Ink(apple), 5, 40, 0x0A0B, "APPLE.ICO"));
  ASSERT_TRUE(fs::exists(c / "WINICONS" / "APPLE.ICN"));
  PalmtopImage written{};
  ASSERT_TRUE(ReadIcn(c / "WINICONS" / "APPLE.ICN", written));
  // This ties the file to the screen: the pixels saved must be those LOOKSEE showed at actual
  // size.
  EXPECT_EQ(written, ActualSize(apple));
  // The gallery lists C:\WINICONS last: the new icon is at the end.
  const bool inView = CellShowing(Picture("rescanned.pbm"), written).has_value() ||
                      CellShowing(Picture("end.pbm"), written).has_value();
  EXPECT_TRUE(inView) << "the new icon is in the grid after F5";
}

}  // namespace
