// The help, about and location screens end to end, from screenshots: where
// their windows and texts stand, that any key closes them without reaching
// the loop, and that the grid comes back pixel for pixel.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "gallery/about_picture.h"
#include "gallery_session.h"
#include "launcher/launcher.h"
#include "mosak_drive.h"
#include "palmtop/fonts.h"

namespace {

namespace fs = std::filesystem;
using gallerytest::Icon;
using gallerytest::IconFile;
using mosaktest::Bars;
using mosaktest::MosakDrive;
using mosaktest::SameRows;

using palmtop::StatusScriptOut;

// Each test runs the gallery with a script of keys and screenshot tokens, then checks the saved
// pictures pixel by pixel. Most go through ShowAndClose, which also proves that the screen left no
// trace. A run is expected to end with StatusScriptOut, meaning that the gallery was still running
// when the script had no more keys.
class Screens : public ::testing::Test {
 protected:
  // DIRX comes first in IconPath, so Abcd.icn heads the list and is the icon under the cursor at
  // the start. The location test relies on this.
  void SetUp() override {
    drive_.Write("ICONS/DIRX/ABCD.ICN", Icon(1));
    for (int i = 0; i < 40; ++i) drive_.Write("ICONS/" + IconFile(i), Icon(i));
    drive_.Config("[Settings]\nIconPath=C:\\ICONS\\DIRX;C:\\ICONS\nMAXCONS=200\n");
  }
  // The trailing space separates this token from the next one in the script.
  std::string Shot(const std::string& name) { return drive_.ShotToken(name) + " "; }
  e2e::Picture Picture(const std::string& name) { return drive_.Shot(name); }
  // Shows a screen with `key`, closes it with `close`: answers the shot of
  // the screen; the gallery is the same before and after, and still runs.
  e2e::Picture ShowAndClose(const std::string& key, const std::string& close) {
    // RIGHT precedes the first shot, so both outer shots are taken with the cursor in the same
    // place.
    const e2e::RunResult run = drive_.Run("RIGHT " + Shot("before.pbm") + key + " " +
                                          Shot("shown.pbm") + close + " " + Shot("after.pbm"));
    // ESC or F10 would quit the gallery if it got through to the loop, and the run would then not
    // end by running out of script.
    EXPECT_EQ(run.status, StatusScriptOut) << "the closing key did not reach the loop: " << run.err;
    EXPECT_EQ(Picture("before.pbm"), Picture("after.pbm"))
        << e2e::FirstDifference(Picture("before.pbm"), Picture("after.pbm"));
    return Picture("shown.pbm");
  }
  // The text in `font` at (x, y) as the service draws it under rule 8 in
  // colour 1: every cell whole, glyph pixels ink.
  ::testing::AssertionResult TextAt(const e2e::Picture& shot, int x, int y, uint16_t id,
                                    const std::string& text) {
    const palmtop::Font* font = palmtop::FindFont(id);
    // Glyph rows are padded to whole bytes: a font 10 pixels wide takes (10 + 7) / 8 = 2 bytes a
    // row.
    const int stride = (font->width + 7) / 8;
    for (std::size_t i = 0; i < text.size(); ++i) {
      const auto glyph = palmtop::Glyph(*font, static_cast<uint8_t>(text[i]));
      for (int gy = 0; gy < font->height; ++gy)
        for (int gx = 0; gx < font->width; ++gx) {
          // The high bit is the leftmost pixel. For gx = 9 this reads the row's second byte and
          // shifts it by 6.
          const bool ink =
              (glyph[static_cast<std::size_t>(gy * stride + gx / 8)] >> (7 - gx % 8)) & 1;
          const int px = x + static_cast<int>(i) * font->width + gx, py = y + gy;
          // Paper pixels are compared as well as ink, so remains of the grid inside a cell fail
          // the check.
          if (shot.at(px, py) != ink)
            return ::testing::AssertionFailure()
                   << "character " << i << " pixel (" << px << "," << py << ")";
        }
    }
    return ::testing::AssertionSuccess();
  }
  MosakDrive drive_;
};

TEST_F(Screens, HelpSpansX40To600AndY25To165WithItsTextFrom55) {
  const e2e::Picture help = ShowAndClose("F1", "ESC");
  for (int y : {25, 100, 165}) {
    EXPECT_TRUE(help.at(40, y)) << y;
    EXPECT_TRUE(help.at(600, y)) << y;
  }
  EXPECT_EQ(help.CountInk(41, 37, 54, 164), 0) << "nothing left of the text";
  EXPECT_TRUE(TextAt(help, 55, 42, 0x0A0B, "F1 .......... This Help Screen"));
  // Help lines stand 12 rows apart from y = 42: this sixth line is at 102, and the tenth at 150.
  EXPECT_TRUE(TextAt(help, 55, 42 + 12 * 5, 0x0A0B,
                     "F6 .......... Show the Current Icon Location and Name"));
  EXPECT_TRUE(TextAt(help, 55, 150, 0x0A0B, "F10 or ESC .. Quits the Program"));
  EXPECT_TRUE(SameRows(help, Bars().Labels(mosaktest::GalleryLabels), 190, 199))
      << "the bar keeps the gallery's labels";
}

TEST_F(Screens, AboutShowsItsPictureAbovePressAnyKey) {
  const e2e::Picture about = ShowAndClose("S-F1", "F10");
  for (int y = 0; y < AboutPictureHeight; ++y)
    for (int x = 0; x < AboutPictureWidth; ++x) {
      // The picture data has 8 bytes ahead of its rows, and each row takes 63 bytes. Pixel (9, 1)
      // is in byte 8 + 63 + 1 = 72, at shift 6.
      const uint8_t byte = AboutPicture[8 + static_cast<std::size_t>(y * 63 + x / 8)];
      ASSERT_EQ(about.at(70 + x, 24 + y), ((byte >> (7 - x % 8)) & 1) != 0) << x << "," << y;
    }
  EXPECT_TRUE(about.at(69, 100));
  EXPECT_TRUE(about.at(572, 100));
  // Unlike help, this screen replaces the key labels while it is open; a null label leaves its
  // place empty.
  EXPECT_TRUE(SameRows(about,
                       Bars().Labels({nullptr, "Press", "Any", "Key", nullptr, nullptr, "Press",
                                      "Any", "Key", nullptr}),
                       190, 199));
}

// This test scripts its own run because the RIGHT in ShowAndClose would move the cursor off the
// first icon. The 22 characters take 22 * 16 = 352 pixels, so the text starts at (640 - 352) / 2 =
// 144 and the window spans 144 - 15 = 129 to 144 + 352 + 15 = 511.
TEST_F(Screens, TheLocationOfA22CharacterPathIsCentredInATitledBandedWindow) {
  // The first icon listed is C:\ICONS\DIRX\Abcd.icn: 22 characters.
  const e2e::RunResult run =
      drive_.Run(Shot("before.pbm") + "F6 " + Shot("shown.pbm") + "\"q\" " + Shot("after.pbm"));
  ASSERT_EQ(run.status, StatusScriptOut);
  const e2e::Picture shown = Picture("shown.pbm");
  EXPECT_EQ(Picture("before.pbm"), Picture("after.pbm"));
  // The top band carries the title, white, from x = 129 + (382 - 176) / 2.
  EXPECT_EQ(shown.CountInk(129, 74, 231, 86), 103 * 13) << "the top band";
  // CountInk includes both corners, so a solid area would give exactly 176 * 8; white letters must
  // make it less.
  EXPECT_LT(shown.CountInk(232, 77, 407, 84), 176 * 8) << "the title";
  for (int x : {129, 141, 499, 511}) EXPECT_TRUE(shown.at(x, 100)) << x;
  EXPECT_FALSE(shown.at(142, 100));
  EXPECT_FALSE(shown.at(498, 100));
  EXPECT_EQ(shown.CountInk(129, 114, 511, 126), 383 * 13) << "the bottom band";
  EXPECT_EQ(shown.CountInk(129, 87, 141, 113), 13 * 27) << "the left band";
  EXPECT_TRUE(TextAt(shown, 144, 94, 0x100C, "C:\\ICONS\\DIRX\\Abcd.icn"));
  const e2e::Picture before = Picture("before.pbm");
  // These columns lie just outside the window on both sides and must still show the grid, well
  // above and below the window too.
  for (int y = 12; y < 188; ++y)
    for (int x : {127, 128, 512, 513}) ASSERT_EQ(shown.at(x, y), before.at(x, y)) << "no shadow";
}

TEST_F(Screens, AnyKeyClosesAScreenAndTheLoopNeverSeesIt) {
  // ESC, F10 and F1 have a meaning of their own in the gallery, so a key that leaked through would
  // quit it or open help and spoil the status or the last shot.
  for (const char* close : {"ESC", "F10", "\"q\"", "F1", "MENU", "DEL"}) {
    SCOPED_TRACE(close);
    ShowAndClose("F6", close);
    ShowAndClose("F1", close);
  }
}

TEST_F(Screens, ALongPathIsShortenedAndItsWindowStaysOnTheScreen) {
  const std::string dirs = "ICONS/AAAAAAAA/BBBBBBBB/CCCCCCCC/DDDDDDDD";
  // The new IconPath names only this directory, so its single icon is shown even after the RIGHT
  // in ShowAndClose.
  drive_.Write(dirs + "/LONGNAME.ICN", Icon(3));
  drive_.Config(
      "[Settings]\nIconPath=C:\\ICONS\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\nMAXCONS=200\n");
  const e2e::Picture shown = ShowAndClose("F6", "ESC");
  // C:\ICONS\AAAAAAAA\BBBBBBBB\CCCCCCCC\DDDDDDDD\Longname.icn (57 characters)
  // keeps whole names: 34 characters, centred at x = (640 - 544) / 2.
  EXPECT_TRUE(TextAt(shown, 48, 94, 0x100C, "C:\\ICONS\\...\\DDDDDDDD\\Longname.icn"));
  // The window reaches 15 pixels beyond the text on both sides: 48 - 15 = 33 and 48 + 544 + 15 =
  // 607. The full path would need 57 * 16 = 912 pixels, more than the 640 of the screen.
  EXPECT_TRUE(shown.at(33, 100));
  EXPECT_TRUE(shown.at(607, 100));
}

}  // namespace
