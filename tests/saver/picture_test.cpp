// The saver's model in process: the one-bit rules, the frame kept over the
// picture, the icon cut from it, the view's panning and the preview's
// corner, and the names icons are saved under.

#include <gtest/gtest.h>

#include <vector>

#include "saver/files.h"
#include "saver/picture.h"
#include "saver/screen.h"

namespace {

// A picture of `width` x `height` whose grey level is `level(x, y)`.
template <typename Level>
SaverPicture Make(int32_t width, int32_t height, Level level, int16_t rule = RuleThreshold) {
  SaverPicture picture;
  picture.width = width;
  picture.height = height;
  picture.rule = rule;
  picture.image = icons::MakeRgbaImage(width, height);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      const uint8_t grey = level(x, y);
      picture.image.At(x, y) = {grey, grey, grey, 255};
    }
  MakeOneBit(picture);
  return picture;
}

int Black(const SaverPicture& picture) {
  int count = 0;
  for (int32_t y = 0; y < picture.height; ++y)
    for (int32_t x = 0; x < picture.width; ++x) count += InkAt(picture, x, y) ? 1 : 0;
  return count;
}

TEST(SaverPicture, ThresholdMakesLevelsBelowItBlack) {
  struct Case {
    uint8_t level;
    int16_t threshold;
    bool black;
  };
  const Case cases[] = {{0, 128, true},   {127, 128, true},  {128, 128, false}, {255, 128, false},
                        {143, 144, true}, {144, 144, false}, {15, 16, true},    {16, 16, false},
                        {239, 240, true}, {240, 240, false}};
  for (const Case& c : cases) {
    SaverPicture picture = Make(3, 2, [&](int, int) { return c.level; });
    picture.threshold = c.threshold;
    MakeOneBit(picture);
    EXPECT_EQ(Black(picture), c.black ? 6 : 0)
        << "level " << int{c.level} << ", threshold " << c.threshold;
  }
}

TEST(SaverPicture, DiffusionKeepsTheGreyOnAverageAndSeeThroughPartsWhite) {
  for (const uint8_t level : {uint8_t{0}, uint8_t{64}, uint8_t{128}, uint8_t{192}, uint8_t{255}}) {
    const SaverPicture picture = Make(
        64, 64, [&](int, int) { return level; }, RuleDiffusion);
    const double share = Black(picture) / 4096.0;
    EXPECT_NEAR(share, 1.0 - level / 255.0, 0.02) << "level " << int{level};
  }
  // See-through parts are white, whatever their colour.
  SaverPicture picture = Make(
      8, 8, [](int, int) { return uint8_t{0}; }, RuleDiffusion);
  for (int32_t x = 0; x < 8; ++x) picture.image.At(x, 3).alpha = 0;
  MakeOneBit(picture);
  EXPECT_EQ(Black(picture), 56);
  EXPECT_FALSE(InkAt(picture, 5, 3));
}

TEST(SaverPicture, ThresholdStaysWithinItsBounds) {
  SaverPicture picture;
  MoveThreshold(picture, 100);
  EXPECT_EQ(picture.threshold, ThresholdHighest);
  MoveThreshold(picture, -100);
  EXPECT_EQ(picture.threshold, ThresholdLowest);
}

TEST(SaverPicture, TheFrameStaysOverThePictureAndCutsItsPixels) {
  // Black where x + y is a multiple of 5, so a shifted cut differs.
  SaverPicture picture =
      Make(100, 60, [](int x, int y) { return static_cast<uint8_t>((x + y) % 5 == 0 ? 0 : 255); });
  struct Case {
    int32_t dx, dy, x, y;
  };
  const Case cases[] = {
      {-5, -5, 0, 0}, {30, 10, 30, 10}, {1000, 0, 56, 10}, {0, 1000, 56, 28}, {-1000, -1000, 0, 0}};
  for (const Case& c : cases) {
    MoveFrame(picture, c.dx, c.dy);
    EXPECT_EQ(picture.frameX, c.x);
    EXPECT_EQ(picture.frameY, c.y);
    const icons::PalmtopImage icon = CutIcon(picture);
    for (int y = 0; y < FrameHeight; ++y)
      for (int x = 0; x < FrameWidth; ++x)
        ASSERT_EQ(icons::PalmtopPixel(icon, x, y), (c.x + x + c.y + y) % 5 == 0)
            << "frame at " << c.x << ", " << c.y << ", pixel " << x << ", " << y;
  }
}

TEST(SaverPicture, APictureSmallerThanTheFrameIsCutWithWhiteAround) {
  SaverPicture picture = Make(10, 5, [](int, int) { return uint8_t{0}; });
  MoveFrame(picture, 3, 3);
  EXPECT_EQ(picture.frameX, 0);
  EXPECT_EQ(picture.frameY, 0);
  const icons::PalmtopImage icon = CutIcon(picture);
  for (int y = 0; y < FrameHeight; ++y)
    for (int x = 0; x < FrameWidth; ++x)
      ASSERT_EQ(icons::PalmtopPixel(icon, x, y), x < 10 && y < 5) << x << ", " << y;
  EXPECT_EQ(icons::WritePalmtopIcon(icon), icon) << "no bits beyond column 43";
}

TEST(SaverView, PansByAsLittleAsItTakesToShowTheFrameAndItsLines) {
  SaverPicture picture = Make(1000, 400, [](int, int) { return uint8_t{255}; });
  SaverView view;
  struct Case {
    int32_t frameX, frameY, panX, panY;
  };
  // In order: each row starts from the pan the row before left.
  const Case cases[] = {{0, 0, 0, 0},         {594, 146, 0, 0},    {595, 147, 1, 1},
                        {956, 368, 360, 220}, {300, 100, 298, 98}, {0, 0, 0, 0}};
  for (const Case& c : cases) {
    picture.frameX = c.frameX;
    picture.frameY = c.frameY;
    FollowFrame(view, picture);
    EXPECT_EQ(view.panX, c.panX) << "frame at " << c.frameX << ", " << c.frameY;
    EXPECT_EQ(view.panY, c.panY) << "frame at " << c.frameX << ", " << c.frameY;
  }
  // A smaller picture is centred and never panned.
  SaverPicture small = Make(100, 50, [](int, int) { return uint8_t{255}; });
  small.frameX = 56;
  FollowFrame(view, small);
  EXPECT_EQ(OriginX(view, small), 270);
  EXPECT_EQ(OriginY(view, small), ViewTop + 65);
}

TEST(SaverView, ThePreviewTakesACornerTheFrameIsNotOver) {
  struct Case {
    int32_t left, top;
    int16_t x, y;
  };
  constexpr int16_t Right = ViewWidth - PreviewInset - PreviewWidth;
  constexpr int16_t Top = ViewTop + PreviewInset;
  constexpr int16_t Bottom = ViewTop + ViewHeight - PreviewInset - PreviewHeight;
  const Case cases[] = {
      {300, 80, Right, Top},
      {600, 12, Right, Bottom},
      {Right - 44 - 1, Top, Right, Bottom},
      {Right - 44 - 2, Top, Right, Top},
      {590, 100, Right, Top},
      {590, 150, Right, Top},
  };
  for (const Case& c : cases) {
    const ScreenPoint at = PreviewCorner(c.left, c.top);
    EXPECT_EQ(at.x, c.x) << "frame at " << c.left << ", " << c.top;
    EXPECT_EQ(at.y, c.y) << "frame at " << c.left << ", " << c.top;
  }
}

// Pixel (x, y) of the view image (x, y from the view's top left).
bool ViewInk(const ViewImage& image, int x, int y) {
  return (image[8 + ViewRowBytes * static_cast<std::size_t>(y) + static_cast<std::size_t>(x / 8)] >>
          (7 - x % 8)) &
         1;
}

TEST(SaverView, TheViewShowsThePictureItsDottedEdgeAndTheFrameInverted) {
  // 100 x 50, black in its left half: centred at (270, 65) of the view.
  SaverPicture picture =
      Make(100, 50, [](int x, int) { return static_cast<uint8_t>(x < 50 ? 0 : 255); });
  MoveFrame(picture, 30, 10);
  const SaverView view;
  static ViewImage image;
  BuildViewImage(view, picture, image);
  EXPECT_EQ(image[4] | image[5] << 8, ViewWidth);
  EXPECT_EQ(image[6], ViewHeight);
  constexpr int ox = 270, oy = 65;
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 100; ++x) {
      const bool inFrameLines =
          x >= 28 && x <= 75 && y >= 8 && y <= 43 && !(x >= 30 && x <= 73 && y >= 10 && y <= 41);
      ASSERT_EQ(ViewInk(image, ox + x, oy + y), (x < 50) != inFrameLines) << x << ", " << y;
    }
  // The dots one pixel outside, every other pixel from the top left corner.
  for (int x = -1; x <= 100; ++x) {
    EXPECT_EQ(ViewInk(image, ox + x, oy - 1), (x + 1) % 2 == 0) << "top, " << x;
    EXPECT_EQ(ViewInk(image, ox + x, oy + 50), (x + 1) % 2 == 0) << "bottom, " << x;
  }
  EXPECT_TRUE(ViewInk(image, ox - 1, oy + 1));
  EXPECT_FALSE(ViewInk(image, ox - 1, oy + 2));
  EXPECT_FALSE(ViewInk(image, 0, 0));
  EXPECT_FALSE(ViewInk(image, ViewWidth - 1, ViewHeight - 1));
}

TEST(SaverNames, TypedNamesBecomePathsAndOnlyDosNamesAreTaken) {
  struct Case {
    const char* typed;
    const char* path;
    bool valid;
  };
  const Case cases[] = {
      {"logo", "C:\\ICONS\\LOGO.ICN", true},
      {"  Logo  ", "C:\\ICONS\\LOGO.ICN", true},
      {"logo.ico", "C:\\ICONS\\LOGO.ICO", true},
      {"d:\\art\\sun", "D:\\ART\\SUN.ICN", true},
      {"ICON0001", "C:\\ICONS\\ICON0001.ICN", true},
      {"toolongname", "C:\\ICONS\\TOOLONGNAME.ICN", false},
      {"a.b.c", "C:\\ICONS\\A.B.C", false},
      {"sun.icons", "C:\\ICONS\\SUN.ICONS", false},
      {"my logo", "C:\\ICONS\\MY LOGO.ICN", true},  // DOS takes blanks, and the drives list it
      {"b\xC3\xA4ume", "C:\\ICONS\\B\xC3\xA4UME.ICN", false},
      {"a*b", "C:\\ICONS\\A*B.ICN", false},
      {"", "", false},
  };
  for (const Case& c : cases) {
    const std::string path = IconFileName(c.typed, "C:\\ICONS\\");
    EXPECT_EQ(path, c.path) << c.typed;
    EXPECT_EQ(ValidDosName(path), c.valid) << c.typed;
  }
}

}  // namespace
