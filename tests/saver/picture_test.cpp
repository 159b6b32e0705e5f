// The saver's model in process: the one-bit rules, the frame kept over the
// picture, the icon cut from it, the view's panning and the preview's
// corner, the view zoomed out (the picture reduced, the frame placed at the
// reduced size), and the names icons are saved under.

#include <gtest/gtest.h>

#include <vector>

#include "saver/files.h"
#include "saver/picture.h"
#include "saver/screen.h"

namespace {

// A picture of `width` x `height` whose grey level is `level(x, y)`.
template <typename Level>
SaverPicture Make(int32_t width, int32_t height, Level level, int16_t rule = RuleThreshold) {
  // The picture comes back with its bits already made at the default threshold, so a test that
  // later changes the threshold or the image has to run MakeOneBit again before it looks at the
  // ink.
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

// Counts through InkAt over the picture's own width and height, so the results below are exact
// pixel counts.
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
  // The levels come in pairs on either side of a threshold: 127 under 128 is black and 128 itself
  // is white. The comparison is therefore a strict "less than", at low and high thresholds as well
  // as in the middle.
  const Case cases[] = {{0, 128, true},   {127, 128, true},  {128, 128, false}, {255, 128, false},
                        {143, 144, true}, {144, 144, false}, {15, 16, true},    {16, 16, false},
                        {239, 240, true}, {240, 240, false}};
  for (const Case& c : cases) {
    SaverPicture picture = Make(3, 2, [&](int, int) { return c.level; });
    picture.threshold = c.threshold;
    // Make ran before the threshold was set, so the bits are made anew here. All 3 x 2 pixels
    // share one level, which leaves 6 black or none.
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
    // Level 64, for example, should leave 1 - 64/255, about 0.749, of the 4096 pixels black. The
    // tolerance of 0.02 allows some 82 pixels either way.
    EXPECT_NEAR(share, 1.0 - level / 255.0, 0.02) << "level " << int{level};
  }
  // See-through parts are white, whatever their colour.
  SaverPicture picture = Make(
      8, 8, [](int, int) { return uint8_t{0}; }, RuleDiffusion);
  // The colour stays black and the alpha alone changes, so just the see-through rule can whiten
  // this row: 64 pixels less 8 gives the 56 below.
  for (int32_t x = 0; x < 8; ++x) picture.image.At(x, 3).alpha = 0;
  MakeOneBit(picture);
  EXPECT_EQ(Black(picture), 56);
  EXPECT_FALSE(InkAt(picture, 5, 3));
}

TEST(SaverPicture, ThresholdStaysWithinItsBounds) {
  SaverPicture picture;
  // A move far past an end must stop on the bound. The second move starts from the highest
  // threshold, so it crosses the whole range.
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
  // Moves are relative and add up from row to row. After (30, 10), a step of 1000 to the right
  // stops at 100 - 44 = 56 with y still 10, and the next one down stops at 60 - 32 = 28.
  const Case cases[] = {
      {-5, -5, 0, 0}, {30, 10, 30, 10}, {1000, 0, 56, 10}, {0, 1000, 56, 28}, {-1000, -1000, 0, 0}};
  for (const Case& c : cases) {
    MoveFrame(picture, c.dx, c.dy);
    EXPECT_EQ(picture.frameX, c.x);
    EXPECT_EQ(picture.frameY, c.y);
    const icons::PalmtopImage icon = CutIcon(picture);
    // Icon pixel (x, y) must be the picture's pixel at the frame's corner plus (x, y). With the
    // frame at (56, 28), icon pixel (0, 0) has the sum 84 and is white, while (1, 0) has 85 and is
    // black.
    for (int y = 0; y < FrameHeight; ++y)
      for (int x = 0; x < FrameWidth; ++x)
        ASSERT_EQ(icons::PalmtopPixel(icon, x, y), (c.x + x + c.y + y) % 5 == 0)
            << "frame at " << c.x << ", " << c.y << ", pixel " << x << ", " << y;
  }
}

TEST(SaverPicture, APictureSmallerThanTheFrameIsCutWithWhiteAround) {
  SaverPicture picture = Make(10, 5, [](int, int) { return uint8_t{0}; });
  // A 10 x 5 picture leaves a 44 x 32 frame no room to move, so both coordinates are held at 0 and
  // do not go negative.
  MoveFrame(picture, 3, 3);
  EXPECT_EQ(picture.frameX, 0);
  EXPECT_EQ(picture.frameY, 0);
  const icons::PalmtopImage icon = CutIcon(picture);
  for (int y = 0; y < FrameHeight; ++y)
    for (int x = 0; x < FrameWidth; ++x)
      ASSERT_EQ(icons::PalmtopPixel(icon, x, y), x < 10 && y < 5) << x << ", " << y;
  // The loop above reads columns 0 to 43 alone. Comparing the whole image with its written form
  // also catches stray bits past them.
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
  // The frame's right line would fall outside this picture, which still must not make the view
  // pan.
  small.frameX = 56;
  FollowFrame(view, small);
  // Half of the space left over: (640 - 100) / 2 = 270 across and (180 - 50) / 2 = 65 down.
  // OriginY counts from the top of the screen, hence ViewTop.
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
  // The preview sits at the top right and drops to the bottom right when the frame or its lines
  // would touch it. A frame at Right - 46 has its outer line end on Right - 1, just clear; one
  // pixel further right it touches. The last rows are far enough down to leave the top corner
  // free.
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
  // The rows start after 8 header bytes and hold the leftmost pixel in the highest bit: x = 10 is
  // in byte 1 of its row, shifted down by 5.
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
  // The width is stored low byte first in two bytes.
  EXPECT_EQ(image[4] | image[5] << 8, ViewWidth);
  EXPECT_EQ(image[6], ViewHeight);
  constexpr int ox = 270, oy = 65;
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 100; ++x) {
      // The frame covers x 30 to 73 and y 10 to 41. Its lines are the two pixels around that, the
      // outer rectangle less the inner one.
      const bool inFrameLines =
          x >= 28 && x <= 75 && y >= 8 && y <= 43 && !(x >= 30 && x <= 73 && y >= 10 && y <= 41);
      // Lines invert what is under them, so they show on either half: (28, 20) turns white on
      // black and (74, 20) black on white.
      ASSERT_EQ(ViewInk(image, ox + x, oy + y), (x < 50) != inFrameLines) << x << ", " << y;
    }
  // The dots one pixel outside, every other pixel from the top left corner.
  for (int x = -1; x <= 100; ++x) {
    // Both rows of dots start with ink at x = -1, the column left of the picture.
    EXPECT_EQ(ViewInk(image, ox + x, oy - 1), (x + 1) % 2 == 0) << "top, " << x;
    EXPECT_EQ(ViewInk(image, ox + x, oy + 50), (x + 1) % 2 == 0) << "bottom, " << x;
  }
  EXPECT_TRUE(ViewInk(image, ox - 1, oy + 1));
  EXPECT_FALSE(ViewInk(image, ox - 1, oy + 2));
  // The far corners lie outside the dotted edge and must stay blank.
  EXPECT_FALSE(ViewInk(image, 0, 0));
  EXPECT_FALSE(ViewInk(image, ViewWidth - 1, ViewHeight - 1));
}

// A one-bit picture of width x height, black where `black(x, y)`.
template <typename Black>
icons::BitImage Bits(int32_t width, int32_t height, Black black) {
  icons::BitImage bits{width, height, {}};
  bits.black.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x)
      bits.black[static_cast<std::size_t>(y * width + x)] = black(x, y) ? 1 : 0;
  return bits;
}

int Ink(const icons::BitImage& bits, int32_t top = 0, int32_t bottom = -1) {
  if (bottom < 0) bottom = bits.height;
  int count = 0;
  for (int32_t y = top; y < bottom; ++y)
    for (int32_t x = 0; x < bits.width; ++x) count += bits.At(x, y) ? 1 : 0;
  return count;
}

TEST(SaverZoom, TheReducedPictureKeepsSolidPartsToneAndThinLines) {
  struct Case {
    const char* what;
    icons::BitImage ink;
    int32_t scale, width, height;
    int lowest, highest;  // ink pixels of the reduced picture
  };
  const auto line = [](int32_t, int32_t y) { return y == 21; };
  const Case cases[] = {
      {"black stays black", Bits(64, 32, [](int, int) { return true; }), 4, 16, 8, 128, 128},
      {"white stays white", Bits(64, 32, [](int, int) { return false; }), 2, 32, 16, 0, 0},
      {"blocks at the edges are narrower and still whole",
       Bits(45, 33, [](int, int) { return true; }), 4, 12, 9, 108, 108},
      {"a dithered half grey keeps its tone at 1:2",
       Bits(64, 64, [](int x, int y) { return (x + y) % 2 == 0; }), 2, 32, 32, 480, 544},
      {"a quarter grey keeps its tone at 1:4",
       Bits(128, 64, [](int x, int y) { return x % 2 == 0 && y % 2 == 0; }), 4, 32, 16, 112, 144},
      {"a one-pixel line stays a line at 1:4", Bits(64, 64, line), 4, 16, 16, 16, 16},
      {"a one-pixel line stays a line at 1:2", Bits(64, 64, line), 2, 32, 32, 32, 32},
      {"a diagonal line stays a line at 1:4", Bits(64, 64, [](int x, int y) { return x == y; }), 4,
       16, 16, 16, 16},
      {"a small spot in white shows",
       Bits(16, 16, [](int x, int y) { return x / 2 == 3 && y / 2 == 3; }), 4, 4, 4, 1, 1},
      {"a single dot in a 4 x 4 block gives way",
       Bits(4, 4, [](int x, int y) { return x + y == 0; }), 4, 1, 1, 0, 0},
      {"at 1:1 nothing changes", Bits(5, 3, [](int x, int) { return x == 2; }), 1, 5, 3, 3, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const icons::BitImage reduced = ReduceInk(c.ink, c.scale);
    ASSERT_EQ(reduced.width, c.width);
    ASSERT_EQ(reduced.height, c.height);
    EXPECT_GE(Ink(reduced), c.lowest);
    EXPECT_LE(Ink(reduced), c.highest);
  }
  // The line stays on its own row of blocks: none blot the rows round it.
  const icons::BitImage lined = ReduceInk(Bits(64, 64, line), 4);
  EXPECT_EQ(Ink(lined, 5, 6), Ink(lined));
  // A grey's edge gets no outline, nor its inside specks.
  const icons::BitImage grey =
      ReduceInk(Bits(64, 64, [](int x, int y) { return x < 32 && (x + y) % 2 == 0; }), 4);
  for (int32_t y = 0; y < 16; ++y)
    EXPECT_FALSE(grey.At(7, y) && grey.At(7, y + 1 < 16 ? y + 1 : y - 1)) << y;
}

TEST(SaverZoom, FitTakesTheLeastWholeScaleThatShowsThePicture) {
  struct Case {
    int32_t width, height, scale;
  };
  const Case cases[] = {{1, 1, 1},     {640, 180, 1},      {641, 180, 2},
                        {640, 181, 2}, {1920, 1080, 6},    {1000, 400, 3},
                        {1281, 10, 3}, {16384, 16384, 92}, {100, 50, 1}};
  for (const Case& c : cases)
    EXPECT_EQ(FitScale(c.width, c.height), c.scale) << c.width << " x " << c.height;
}

// Only its size and frame matter to where the view puts them.
SaverPicture Sized(int32_t width, int32_t height) {
  SaverPicture picture;
  picture.width = width;
  picture.height = height;
  return picture;
}

TEST(SaverZoom, TheFrameIsPlacedAtTheReducedSizeAndFollowed) {
  struct Case {
    const char* what;
    int32_t width, height;
    int16_t zoom;
    int32_t frameX, frameY;
    ScreenBox frame;  // on the screen, after following
  };
  const Case cases[] = {
      {"1:1 at the start", 1920, 1080, ZoomActual, 0, 0, {0, 10, 43, 41}},
      {"1:2 at the start", 1920, 1080, ZoomHalf, 0, 0, {0, 10, 21, 25}},
      {"1:2, the frame on odd pixels", 1920, 1080, ZoomHalf, 3, 5, {1, 12, 23, 28}},
      // 480 x 270 at 1:4: centred across, panned down to its last 180 rows.
      {"1:4 at the far corner", 1920, 1080, ZoomQuarter, 1876, 1048, {549, 182, 559, 189}},
      // 320 x 180 at 1:6: centred across, all rows shown.
      {"fit at the far corner", 1920, 1080, ZoomFit, 1876, 1048, {472, 184, 479, 189}},
      {"fit at the start", 1920, 1080, ZoomFit, 0, 0, {160, 10, 167, 15}},
      {"fit of a small picture is 1:1, centred",
       100,
       50,
       ZoomFit,
       56,
       18,
       {270 + 56, 10 + 65 + 18, 270 + 99, 10 + 65 + 49}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SaverPicture picture = Sized(c.width, c.height);
    picture.frameX = c.frameX;
    picture.frameY = c.frameY;
    SaverView view;
    view.zoom = c.zoom;
    FollowFrame(view, picture);
    const ScreenBox frame = FrameOnScreen(view, picture);
    EXPECT_EQ(frame.left, c.frame.left);
    EXPECT_EQ(frame.top, c.frame.top);
    EXPECT_EQ(frame.right, c.frame.right);
    EXPECT_EQ(frame.bottom, c.frame.bottom);
    // The framed pixels always show.
    EXPECT_GE(frame.left, 0);
    EXPECT_LE(frame.right, ViewWidth - 1);
    EXPECT_GE(frame.top, ViewTop);
    EXPECT_LE(frame.bottom, ViewTop + ViewHeight - 1);
  }
}

TEST(SaverZoom, ZoomStepsStopAtTheEndsAndPagesAreAScreenOfThePicture) {
  const SaverPicture picture = Sized(1920, 1080);
  SaverView view;
  view.panX = 1200;
  view.panY = 600;
  struct Case {
    int steps;
    int16_t zoom;
    int32_t scale, panX, page, pageHeight;
  };
  // In order, each from the one before.
  const Case cases[] = {{1, ZoomHalf, 2, 600, 1280, 360},  {1, ZoomQuarter, 4, 300, 2560, 720},
                        {1, ZoomFit, 6, 200, 3840, 1080},  {5, ZoomFit, 6, 200, 3840, 1080},
                        {-2, ZoomHalf, 2, 600, 1280, 360}, {-9, ZoomActual, 1, 1200, 640, 180}};
  for (const Case& c : cases) {
    Zoom(view, picture, c.steps);
    EXPECT_EQ(view.zoom, c.zoom) << c.steps;
    EXPECT_EQ(ViewScale(view, picture), c.scale) << c.steps;
    EXPECT_EQ(view.panX, c.panX) << c.steps;
    EXPECT_EQ(PageWidth(view, picture), c.page) << c.steps;
    EXPECT_EQ(PageHeight(view, picture), c.pageHeight) << c.steps;
  }
  // Only the zooms that show a picture smaller than the one before.
  struct Steps {
    int32_t width, height;
    int steps;
    int16_t zoom;
    int32_t scale;
  };
  const Steps steps[] = {
      {720, 300, 1, ZoomFit, 2},    {720, 300, 2, ZoomFit, 2},     {1281, 180, 1, ZoomHalf, 2},
      {1281, 180, 2, ZoomFit, 3},   {2561, 10, 2, ZoomQuarter, 4}, {2561, 10, 3, ZoomFit, 5},
      {640, 180, 1, ZoomActual, 1}, {100, 50, 3, ZoomActual, 1},
  };
  for (const Steps& c : steps) {
    const SaverPicture sized = Sized(c.width, c.height);
    SaverView zoomed;
    Zoom(zoomed, sized, c.steps);
    EXPECT_EQ(zoomed.zoom, c.zoom) << c.width << " x " << c.height << ", " << c.steps;
    EXPECT_EQ(ViewScale(zoomed, sized), c.scale) << c.width << " x " << c.height;
  }
  // A zoom kept from a larger picture comes in to one that suits.
  SaverView kept;
  kept.zoom = ZoomQuarter;
  Zoom(kept, Sized(720, 300), 0);
  EXPECT_EQ(kept.zoom, ZoomFit);
  Zoom(kept, Sized(100, 50), 0);
  EXPECT_EQ(kept.zoom, ZoomActual);
  // And in again from the whole picture, past the zooms that do not show it.
  kept.zoom = ZoomFit;
  Zoom(kept, Sized(720, 300), -1);
  EXPECT_EQ(kept.zoom, ZoomActual);

  // At 1:1 a 1920 x 1080 picture is crossed in 3 pages across and 6 down.
  SaverPicture moved = Sized(1920, 1080);
  int keys = 0;
  while (moved.frameX < 1920 - FrameWidth) {
    MoveFrame(moved, PageWidth(view, moved), 0);
    ++keys;
  }
  while (moved.frameY < 1080 - FrameHeight) {
    MoveFrame(moved, 0, PageHeight(view, moved));
    ++keys;
  }
  EXPECT_EQ(keys, 9);
}

TEST(SaverZoom, TheZoomedViewShowsTheReducedPictureAndTheFrameAtItsSize) {
  // 100 x 400, black in its left half; at 1:2 50 x 200, centred across at
  // 295 and shown from its top.
  SaverPicture picture =
      Make(100, 400, [](int x, int) { return static_cast<uint8_t>(x < 50 ? 0 : 255); });
  MoveFrame(picture, 31, 10);
  SaverView view;
  view.zoom = ZoomHalf;
  FollowFrame(view, picture);
  static ViewImage image;
  BuildViewImage(view, picture, image);
  constexpr int ox = 295;
  // Framed pixels 31..74 x 10..41 fall in blocks 15..37 x 5..20.
  for (int y = 0; y < ViewHeight; ++y)
    for (int x = 0; x < 50; ++x) {
      const bool inFrameLines =
          x >= 13 && x <= 39 && y >= 3 && y <= 22 && !(x >= 15 && x <= 37 && y >= 5 && y <= 20);
      ASSERT_EQ(ViewInk(image, ox + x, y), (x < 25) != inFrameLines) << x << ", " << y;
    }
  // The dots round the reduced picture's sides.
  EXPECT_TRUE(ViewInk(image, ox - 1, 1));
  EXPECT_FALSE(ViewInk(image, ox - 1, 2));
  EXPECT_TRUE(ViewInk(image, ox + 50, 1));
  // A new rule makes the reduced picture anew.
  for (int32_t y = 0; y < 400; ++y)
    for (int32_t x = 0; x < 100; ++x) picture.image.At(x, y) = {255, 255, 255, 255};
  MakeOneBit(picture);
  BuildViewImage(view, picture, image);
  EXPECT_FALSE(ViewInk(image, ox + 2, 2)) << "the picture is white now";
  EXPECT_EQ(ShownInk(picture, 2).width, 50);
  EXPECT_EQ(&ShownInk(picture, 1), &picture.ink);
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
