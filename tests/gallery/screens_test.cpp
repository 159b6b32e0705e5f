// The help, about and location screens in the test's own process: their
// windows and texts where the layout puts them, the about picture, the
// shortened long paths, and the screen beneath put back when they close.

#include "gallery/screens.h"

#include <gtest/gtest.h>

#include <string>

#include "gallery/about_picture.h"
#include "gallery_session.h"
#include "kit/graphics/graphics.h"
#include "kit/windows/ui_session.h"

namespace {

using kittest::DriveProgram;
using kittest::SameScreen;
using palmtop::Framebuffer;

class Screens : public gallerytest::GallerySession {
 protected:
  void SetUp() override {
    GallerySession::SetUp();
    session().launcher = 0x3FFFFFFF;
    ASSERT_EQ(KitStart(1), 1);
  }
  // An icon `name` in the DOS folder `folder` below C:, listed first.
  void Gallery(const std::string& folder, const std::string& name) {
    std::string host = folder;
    for (char& c : host)
      if (c == '\\') c = '/';
    Write(host + "/" + name, gallerytest::Icon(1));
    Icons("ICONS", 30, 2);
    Config("C:\\" + folder + ";C:\\ICONS");
    ScanIcons();
    DrawGrid();
    DrawKeyLabels(GalleryKeyLabels);
  }
  // A shot of the screen while `show` waits for its key (Esc), and checks
  // that the screen is as before once it returned.
  Framebuffer Shown(void (*show)(), bool keyBarChanges = false) {
    const Framebuffer before = screen().pixels;
    const auto shots = DriveProgram(session(), show, {0x011B});
    EXPECT_EQ(session().keyboard.count, 0) << "the key is consumed";
    EXPECT_TRUE(SameScreen(screen().pixels, before, 0, 0, 639, keyBarChanges ? 189 : 199));
    return shots.empty() ? before : shots[0];
  }
  // The text written under rule 8 (which fills its cells whatever lies
  // beneath) at (x, y) is in `shot`.
  testing::AssertionResult TextAt(const Framebuffer& shot, int16_t x, int16_t y, uint16_t font,
                                  const std::string& text) {
    const Framebuffer keep = screen().pixels;
    DrawTextFn(x, y, RuleCell, font, text);
    const Framebuffer want = screen().pixels;
    screen().pixels = keep;
    return SameScreen(shot, want, x, y, x + (font >> 8) * static_cast<int>(text.size()) - 1,
                      y + (font & 0xFF) - 1);
  }
  bool At(const Framebuffer& shot, int x, int y) { return palmtop::PixelAt(shot, x, y); }
};

TEST_F(Screens, HelpIsTheWindowFrom40To600WithItsTextFrom55) {
  Gallery("ICONS", "A.ICN");
  const Framebuffer shot = Shown(ShowGalleryHelp);
  for (int y : {25, 100, 165}) {
    EXPECT_TRUE(At(shot, 40, y));
    EXPECT_TRUE(At(shot, 600, y));
  }
  EXPECT_FALSE(At(shot, 41, 100));
  EXPECT_FALSE(At(shot, 599, 100));
  EXPECT_TRUE(At(shot, 300, 25));
  EXPECT_TRUE(At(shot, 300, 36)) << "the title bar's last row";
  EXPECT_TRUE(At(shot, 300, 165));
  for (int i = 0; i < 10; ++i) {
    EXPECT_TRUE(TextAt(shot, 55, static_cast<int16_t>(42 + 12 * i), Font10x11,
                       GalleryHelpLines[static_cast<std::size_t>(i)]))
        << "line " << i;
  }
  int blank = 0;
  for (int y = 37; y <= 164; ++y)
    for (int x = 41; x <= 54; ++x) blank += At(shot, x, y) ? 0 : 1;
  EXPECT_EQ(blank, 14 * 128) << "nothing left of the text";
}

TEST_F(Screens, AboutShowsThePictureAndPressAnyKey) {
  Gallery("ICONS", "A.ICN");
  const Framebuffer shot = Shown(ShowGalleryAbout, true);
  for (int y = 0; y < AboutPictureHeight; ++y)
    for (int x = 0; x < AboutPictureWidth; ++x) {
      const uint8_t byte = AboutPicture[8 + static_cast<std::size_t>(y * 63 + x / 8)];
      ASSERT_EQ(At(shot, 70 + x, 24 + y), ((byte >> (7 - x % 8)) & 1) != 0) << x << "," << y;
    }
  EXPECT_TRUE(At(shot, 69, 100));
  EXPECT_TRUE(At(shot, 572, 100));
  EXPECT_FALSE(At(shot, 571, 100));
  EXPECT_TRUE(At(shot, 69, 183));
  // The picture's first row continues the title bar.
  for (int x = 70; x <= 570; ++x) ASSERT_TRUE(At(shot, x, 24));
  const Framebuffer keep = screen().pixels;
  DrawKeyLabels(PressAnyKeyLabels);
  EXPECT_TRUE(SameScreen(shot, screen().pixels, 0, 190, 639, 199));
  screen().pixels = keep;
}

TEST_F(Screens, ALocationOf22CharactersIsCentredInABandedWindowWithoutShadow) {
  Gallery("ICONS\\DIRX", "ABCD.ICN");
  ASSERT_STREQ(IconList[0], "C:\\ICONS\\DIRX\\Abcd.icn");
  const Framebuffer shot = Shown(ShowLocation, true);
  // A 13-pixel band all round: x 129-141 and 499-511, y 74-86 and 114-126.
  for (int x : {129, 141, 499, 511}) EXPECT_TRUE(At(shot, x, 100)) << x;
  EXPECT_FALSE(At(shot, 142, 100));
  EXPECT_FALSE(At(shot, 498, 100));
  for (int y : {74, 86, 114, 126}) EXPECT_TRUE(At(shot, 300, y)) << y;
  EXPECT_FALSE(At(shot, 143, 87));
  EXPECT_FALSE(At(shot, 128, 100));
  EXPECT_FALSE(At(shot, 512, 100) && At(shot, 513, 100) && At(shot, 514, 100)) << "no shadow";
  EXPECT_TRUE(TextAt(shot, 144, 94, Font16x12, "C:\\ICONS\\DIRX\\Abcd.icn"));
}

TEST_F(Screens, APathTooWideForTheScreenIsShortenedInTheMiddle) {
  const std::string fits = "C:\\ICONS\\" + std::string(16, 'D') + "\\Abcdefgh.icn";
  ASSERT_EQ(fits.size(), 38u);
  EXPECT_EQ(LocationText(fits), fits);
  struct Row {
    std::string path, shown;
  };
  const Row rows[] = {
      {"C:\\ICONS\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\Longname.icn",
       "C:\\ICONS\\...\\DDDDDDDD\\Longname.icn"},
      {"C:\\ICONS\\AAAAAAAA\\BBBBBBBB\\CCCC\\Longname.icn", "C:\\ICONS\\...\\CCCC\\Longname.icn"},
      {"C:\\" + std::string(40, 'A') + "\\Calc.icn", "C:\\...\\Calc.icn"},
      {"C:\\ICONS\\" + std::string(40, 'B') + ".icn",
       "C:\\ICONS\\" + std::string(8, 'B') + "..." + std::string(14, 'B') + ".icn"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(LocationText(row.path), row.shown);
    EXPECT_LE(LocationText(row.path).size(), 38u);
  }
  EXPECT_EQ(LocationText(std::string(255, 'x')).size(), 38u);
  EXPECT_EQ(LocationText(""), "");
}

TEST_F(Screens, ALongPathsWindowStaysOnTheScreen) {
  const std::string dirs = "ICONS\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD";
  Gallery(dirs, "LONGNAME.ICN");
  ASSERT_GT(std::string(IconList[0]).size(), 38u);
  const Framebuffer shot = Shown(ShowLocation, true);
  const std::string shown = LocationText(IconList[0]);
  EXPECT_EQ(shown, "C:\\ICONS\\...\\DDDDDDDD\\Longname.icn");
  // 34 characters, 544 pixels: the window from x = 48 - 15 to 544 + 48 + 15.
  EXPECT_TRUE(At(shot, 33, 100));
  EXPECT_FALSE(At(shot, 32, 100));
  EXPECT_TRUE(At(shot, 607, 100));
  EXPECT_TRUE(TextAt(shot, 48, 94, Font16x12, shown));
}

}  // namespace
