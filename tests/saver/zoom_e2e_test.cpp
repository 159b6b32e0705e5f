// The saver on a 1920 x 1080 picture, end to end: crossed by screens in at
// most ten keys, zoomed out to 1:2, 1:4 and the whole picture and back, the
// zoomed view showing the picture reduced with the frame at its size, and a
// cut at the far corner, made while zoomed out, that is the picture's own
// pixels at 1:1.

#include <gtest/gtest.h>

#include <string>

#include "saver/screen.h"
#include "support/saver_drive.h"

namespace {

using namespace savertest;

constexpr const char* CtrlEnd = "0x7500 ";
constexpr const char* CtrlPgDn = "0x7600 ";
constexpr const char* CtrlHome = "0x7700 ";
constexpr const char* CtrlPgUp = "0x8400 ";
constexpr const char* Minus = "\"-\" ";
constexpr const char* Plus = "\"+\" ";
constexpr const char* Picture = "C:\\PICTURES\\BIG.PNG";

std::string Repeat(const std::string& key, int times) {
  std::string out;
  for (int k = 0; k < times; ++k) out += key;
  return out;
}

class SaverZoomTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Grey tones, solid shapes and thin lines, and a mark in the far corner
    // so that the cut there is not blank.
    path_ = drives_.c() / "PICTURES" / "BIG.PNG";
    ASSERT_TRUE(Convert({"-size",
                         "1920x1080",
                         "gradient:white-gray30",
                         "-fill",
                         "black",
                         "-draw",
                         "circle 960,540 960,200",
                         "-fill",
                         "white",
                         "-draw",
                         "rectangle 100,100 600,400",
                         "-stroke",
                         "black",
                         "-draw",
                         "line 0,700 1919,730",
                         "-draw",
                         "line 1300,0 1350,1079",
                         "-draw",
                         "circle 1895,1060 1895,1045",
                         "-depth",
                         "8",
                         "-type",
                         "Grayscale",
                         path_.string()}));
    ASSERT_TRUE(LoadPicture(path_, picture_));
  }
  icons::PalmtopImage Saved(const std::string& name) const {
    icons::PalmtopImage icon{};
    EXPECT_TRUE(ReadIcon(drives_.c() / "ICONS" / name, icon)) << name;
    return icon;
  }
  // "" when the view shows `reduced` from screen (left, top), checked over
  // columns [x1, x2) and rows [y1, y2) of `reduced`.
  static std::string ShowsReduced(const e2e::Picture& shot, const icons::BitImage& reduced,
                                  int left, int top, int x1, int y1, int x2, int y2) {
    for (int y = y1; y < y2; ++y)
      for (int x = x1; x < x2; ++x)
        if (shot.at(left + x, top + y) != reduced.At(x, y))
          return "reduced pixel " + std::to_string(x) + ", " + std::to_string(y) + "\n" +
                 shot.Art(left + x - 8, top + y - 4, left + x + 8, top + y + 4);
    return "";
  }

  SaverDrives drives_;
  fs::path path_;
  SaverPicture picture_;
};

// Three screens across and six down at 1:1; one each way at the whole
// picture. Either way the frame ends at the far corner.
TEST_F(SaverZoomTest, APageAKeyCrossesThePictureInAtMostTenKeys) {
  struct Case {
    const char* what;
    std::string keys;
    const char* title;
  };
  const Case cases[] = {
      {"at 1:1", Repeat(CtrlEnd, 3) + Repeat(CtrlPgDn, 6),
       " BIG.PNG 1920x1080  at 1876,1048  Auto"},
      {"at the whole picture", std::string("F7 F7 F7 ") + CtrlEnd + CtrlPgDn,
       " BIG.PNG 1920x1080  at 1876,1048  Auto  Fit 1:6"},
      {"at 1:2", std::string("F7 ") + Repeat(CtrlEnd, 2) + Repeat(CtrlPgDn, 3),
       " BIG.PNG 1920x1080  at 1876,1048  Auto  1:2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(drives_.c() / "ICONS" / "FAR.ICN");
    const e2e::RunResult run =
        drives_.RunSaver(c.keys + drives_.Shot("far.pbm") + " ENTER \"far\" ENTER F10", {Picture});
    ASSERT_EQ(run.status, 0) << run.err;
    const e2e::Picture shot = drives_.Picture("far.pbm");
    EXPECT_TRUE(TextShows(shot, 0, 1, Font8x8, c.title, true));
    EXPECT_EQ(Saved("FAR.ICN"), CutAt(picture_, 1876, 1048));
  }
  // And back to the start by screens.
  const e2e::RunResult back =
      drives_.RunSaver(std::string("F7 F7 F7 ") + CtrlEnd + CtrlPgDn + CtrlHome + CtrlPgUp +
                           drives_.Shot("back.pbm") + " F10",
                       {Picture});
  ASSERT_EQ(back.status, 0) << back.err;
  EXPECT_TRUE(TextShows(drives_.Picture("back.pbm"), 0, 1, Font8x8,
                        " BIG.PNG 1920x1080  at 0,0  Auto  Fit 1:6", true));
}

// Each zoom shows the one-bit picture reduced as the model reduces it, the
// frame's lines round the blocks that hold the framed pixels, and the
// preview at actual size; + and F8 come back to 1:1, where a cut made far
// out is the picture's own pixels.
TEST_F(SaverZoomTest, ZoomedOutAndBackTheViewIsReducedAndTheCutIsAtActualSize) {
  const std::string keys = "F7 " + drives_.Shot("half.pbm") + " " + Minus +
                           drives_.Shot("quarter.pbm") + " " + Minus + CtrlEnd + CtrlPgDn +
                           "LEFT LEFT LEFT UP " + drives_.Shot("fit.pbm") + " " + Minus +
                           drives_.Shot("still.pbm") + " ENTER \"corner\" ENTER " + Plus +
                           "\"=\" F8 " + drives_.Shot("actual.pbm") + " ENTER \"again\" ENTER F10";
  const e2e::RunResult run = drives_.RunSaver(keys, {Picture});
  ASSERT_EQ(run.status, 0) << run.err;
  const icons::PalmtopImage cut = CutAt(picture_, 1873, 1047);
  EXPECT_EQ(Saved("CORNER.ICN"), cut) << "cut while zoomed out";
  EXPECT_EQ(Saved("AGAIN.ICN"), cut) << "cut at 1:1";

  // 1:2: 960 x 540 from the view's top left; the frame at (0, 0) takes the
  // blocks 0..21 x 0..15, the preview the top right corner.
  const e2e::Picture half = drives_.Picture("half.pbm");
  const icons::BitImage halfInk = ReduceInk(picture_.ink, 2);
  EXPECT_EQ(ShowsReduced(half, halfInk, 0, ViewTop, 30, 0, 580, 180), "");
  EXPECT_EQ(ShowsReduced(half, halfInk, 0, ViewTop, 0, 54, 640, 180), "");
  for (int x = 0; x <= 23; ++x)
    EXPECT_NE(half.at(x, ViewTop + 16), halfInk.At(x, 16)) << "frame line, " << x;
  EXPECT_EQ(half.at(22, ViewTop + 4), !halfInk.At(22, 4)) << "frame line";
  EXPECT_EQ(half.at(21, ViewTop + 4), halfInk.At(21, 4)) << "framed blocks as they are";
  EXPECT_TRUE(TextShows(half, 0, 1, Font8x8, " BIG.PNG 1920x1080  at 0,0  Auto  1:2", true));

  // 1:4: 480 x 270, centred across.
  const e2e::Picture quarter = drives_.Picture("quarter.pbm");
  EXPECT_EQ(ShowsReduced(quarter, ReduceInk(picture_.ink, 4), 80, ViewTop, 20, 0, 480, 180), "");
  EXPECT_FALSE(quarter.at(79, ViewTop + 30)) << "dotted edge";
  EXPECT_TRUE(quarter.at(79, ViewTop + 31)) << "dotted edge";

  // The whole picture at 1:6: 320 x 180 from (160, 10); the frame at
  // (1873, 1047) takes the blocks 312..319 x 174..179.
  const e2e::Picture fit = drives_.Picture("fit.pbm");
  const icons::BitImage fitInk = ReduceInk(picture_.ink, 6);
  EXPECT_EQ(ShowsReduced(fit, fitInk, 160, ViewTop, 0, 0, 309, 180), "");
  EXPECT_EQ(ShowsReduced(fit, fitInk, 160, ViewTop, 0, 0, 320, 171), "");
  EXPECT_EQ(ShowsReduced(fit, fitInk, 160, ViewTop, 312, 174, 320, 180), "") << "framed blocks";
  for (int y = 174; y < 180; ++y) {
    EXPECT_NE(fit.at(160 + 311, ViewTop + y), fitInk.At(311, y)) << "inner line, " << y;
    EXPECT_NE(fit.at(160 + 310, ViewTop + y), fitInk.At(310, y)) << "outer line, " << y;
  }
  for (int y = 0; y < FrameHeight; ++y)
    for (int x = 0; x < FrameWidth; ++x)
      ASSERT_EQ(fit.at(584 + 4 + x, 14 + 4 + y), icons::PalmtopPixel(cut, x, y))
          << "preview pixel " << x << ", " << y;
  EXPECT_TRUE(
      TextShows(fit, 0, 1, Font8x8, " BIG.PNG 1920x1080  at 1873,1047  Auto  Fit 1:6", true));
  // No zooming out past the whole picture.
  EXPECT_EQ(drives_.Picture("still.pbm").Art(0, 0, 639, 189), fit.Art(0, 0, 639, 189));

  // Back at 1:1 the framed pixels show as they are, and so does the preview.
  const e2e::Picture actual = drives_.Picture("actual.pbm");
  EXPECT_TRUE(
      TextShows(actual, 0, 1, Font8x8, " BIG.PNG 1920x1080  at 1873,1047  Auto          ", true));
  for (int y = 0; y < FrameHeight; ++y)
    for (int x = 0; x < FrameWidth; ++x) {
      ASSERT_EQ(actual.at(584 + 4 + x, 14 + 4 + y), icons::PalmtopPixel(cut, x, y))
          << "preview pixel " << x << ", " << y;
      // Panned as far as the picture goes: 1279 across, 900 down.
      ASSERT_EQ(actual.at(1873 - 1279 + x, ViewTop + 1047 - 900 + y),
                icons::PalmtopPixel(cut, x, y))
          << "framed pixel " << x << ", " << y;
    }
}

// F7 shows while the view can zoom out, F8 while it can zoom in.
TEST_F(SaverZoomTest, TheZoomLabelsShowOnlyWhereTheyWork) {
  struct Case {
    std::string keys;
    bool out, in;
  };
  const Case cases[] = {{"", true, false}, {"F7 ", true, true}, {"F7 F7 F7 ", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    const e2e::RunResult run =
        drives_.RunSaver(c.keys + drives_.Shot("keys.pbm") + " F10", {Picture});
    ASSERT_EQ(run.status, 0) << run.err;
    const e2e::Picture shot = drives_.Picture("keys.pbm");
    EXPECT_EQ(static_cast<bool>(TextShowsAnywhere(shot, Font8x8, "ZoomOut", true)), c.out);
    EXPECT_EQ(static_cast<bool>(TextShowsAnywhere(shot, Font8x8, "Zoom In", true)), c.in);
  }
}

}  // namespace
