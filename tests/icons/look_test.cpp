// The default rule: an icon that looks like its picture whatever the picture
// holds (faint "disabled" icons, thin lines on big icons, no black at all),
// and the check that tells an icon which lost its picture.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "icons/ink.h"

namespace {

using icons::ConversionOptions;
using icons::PalmtopImage;
using icons::RgbaImage;
using icons::RgbaPixel;

int Ink(const PalmtopImage& icon) {
  int count = 0;
  for (int y = 0; y < icons::PalmtopHeight; ++y)
    for (int x = 0; x < icons::PalmtopWidth; ++x) count += icons::PalmtopPixel(icon, x, y);
  return count;
}

PalmtopImage Look(const RgbaImage& image, const ConversionOptions& options = {}) {
  PalmtopImage icon{};
  icons::PlaceImage(image, {icons::InkLook}, options, icon);
  return icon;
}

// A ring of `colour` on transparency: the kind of shape every icon theme
// draws, with its inside and outside clear.
RgbaImage Ring(int32_t side, RgbaPixel colour) {
  RgbaImage image = icons::MakeRgbaImage(side, side);
  const double c = (side - 1) / 2.0, outer = side * 0.45, inner = side * 0.25;
  for (int32_t y = 0; y < side; ++y)
    for (int32_t x = 0; x < side; ++x) {
      const double d2 = (x - c) * (x - c) + (y - c) * (y - c);
      if (d2 <= outer * outer && d2 >= inner * inner) image.At(x, y) = colour;
    }
  return image;
}

struct FaintCase {
  const char* what;
  RgbaPixel colour;
};

// Rules that look only at opaque black (or at a fixed level) lose these
// whole; the default must keep the shape, not blank it and not flood it.
TEST(LookTest, PicturesWithoutBlackKeepTheirShape) {
  const FaintCase cases[] = {
      {"half-transparent black (a disabled icon)", {0, 0, 0, 100}},
      {"opaque light grey", {190, 190, 190, 255}},
      {"opaque yellow", {255, 220, 0, 255}},
      {"half-transparent blue", {30, 60, 200, 110}},
  };
  for (const FaintCase& c : cases) {
    const RgbaImage ring = Ring(32, c.colour);
    const PalmtopImage icon = Look(ring);
    EXPECT_EQ(icons::LostPicture(ring, {}, icon), icons::IconKeeps) << c.what;
    // Ink on the ring (dots at least: the lightest, yellow, is a sixth as
    // dark as black), none in its hole or outside it.
    int onRing = 0, ringPixels = 0, off = 0;
    for (int32_t y = 0; y < 32; ++y)
      for (int32_t x = 0; x < 32; ++x) {
        const bool black = icons::PalmtopPixel(icon, 6 + x, y);
        if (ring.At(x, y).alpha != 0) {
          ++ringPixels;
          onRing += black;
        } else {
          off += black;
        }
      }
    EXPECT_GE(onRing * 8, ringPixels) << c.what;
    EXPECT_EQ(off, 0) << c.what;
  }
}

// A 256-pixel icon of one-pixel dark lines on white: area averaging alone
// makes each line a light grey one eighth dark, which no level inks.
TEST(LookTest, ThinDarkLinesSurviveShrinking) {
  RgbaImage grid = icons::MakeRgbaImage(256, 256, {255, 255, 255, 255});
  for (int32_t k = 20; k < 256; k += 48)
    for (int32_t t = 0; t < 256; ++t) {
      grid.At(k, t) = {40, 40, 40, 255};
      grid.At(t, k) = {40, 40, 40, 255};
    }
  const PalmtopImage icon = Look(grid);
  // Every line lands on a column and a row of the icon that are mostly ink.
  for (int32_t k = 20; k < 256; k += 48) {
    const int column = 6 + k / 8, row = k / 8;
    int down = 0, across = 0;
    for (int t = 0; t < 32; ++t) {
      down += icons::PalmtopPixel(icon, column, t);
      across += icons::PalmtopPixel(icon, 6 + t, row);
    }
    EXPECT_GE(down, 24) << "line at " << k;
    EXPECT_GE(across, 24) << "line at " << k;
  }
  EXPECT_LT(Ink(icon), 32 * 32 / 2);  // the white between the lines stays white
}

TEST(LookTest, AGreyPhotoKeepsItsToneAndAUniformPictureIsNotNoise) {
  // A smooth ramp keeps its lightness: more ink on the dark side.
  RgbaImage ramp = icons::MakeRgbaImage(440, 320);
  for (int32_t y = 0; y < 320; ++y)
    for (int32_t x = 0; x < 440; ++x) {
      const auto v = static_cast<uint8_t>(x * 255 / 439);
      ramp.At(x, y) = {v, v, v, 255};
    }
  const PalmtopImage icon = Look(ramp);
  int left = 0, right = 0;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 22; ++x) {
      left += icons::PalmtopPixel(icon, x, y);
      right += icons::PalmtopPixel(icon, 22 + x, y);
    }
  EXPECT_GT(left, 3 * right);
  // Uniform pictures take the middle of the scale: dark all ink, light none.
  EXPECT_EQ(Ink(Look(icons::MakeRgbaImage(50, 50, {60, 60, 60, 255}))), 32 * 32);
  EXPECT_EQ(Ink(Look(icons::MakeRgbaImage(50, 50, {200, 200, 200, 255}))), 0);
  // So do nearly uniform ones (a faint texture): no dots scattered over them.
  for (const uint8_t base : {uint8_t{60}, uint8_t{200}}) {
    RgbaImage texture = icons::MakeRgbaImage(50, 50);
    for (int32_t y = 0; y < 50; ++y)
      for (int32_t x = 0; x < 50; ++x) {
        const auto v = static_cast<uint8_t>(base - 10 + (x * 7 + y * 13) % 21);
        texture.At(x, y) = {v, v, v, 255};
      }
    EXPECT_EQ(Ink(Look(texture)), base < 128 ? 32 * 32 : 0) << int{base};
  }
}

// A picture inked at its own size, bigger than an icon, as the icon saver
// shows it: its light tones stay told apart, a pale sky dotted and a white
// sun in it clear, above dark hills.
TEST(LookTest, APictureAtItsOwnSizeKeepsItsLightTones) {
  constexpr int32_t W = 240, H = 120;
  RgbaImage picture = icons::MakeRgbaImage(W, H);
  const auto inSun = [](int32_t x, int32_t y) { return std::hypot(x - 120.0, y - 60.0) < 30; };
  for (int32_t y = 0; y < H; ++y)
    for (int32_t x = 0; x < W; ++x) {
      // The sky paler towards the top, as a sunset's.
      const auto v = static_cast<uint8_t>(y >= 80       ? 60 + (x % 40)
                                          : inSun(x, y) ? 250
                                                        : 225 - y * 3 / 4);
      picture.At(x, y) = {v, v, v, 255};
    }
  const icons::BitImage ink = icons::LookImage(picture, W, H, {});
  ASSERT_EQ(ink.black.size(), std::size_t{W} * H);
  double sky = 0, skyCount = 0, sun = 0, sunCount = 0, hills = 0, hillsCount = 0;
  for (int32_t y = 0; y < H; ++y)
    for (int32_t x = 0; x < W; ++x) {
      const double black = ink.black[static_cast<std::size_t>(y * W + x)];
      if (y >= 84) {
        hills += black;
        ++hillsCount;
      } else if (y < 76 && std::hypot(x - 120.0, y - 60.0) < 26) {
        sun += black;
        ++sunCount;
      } else if (y < 76 && !inSun(x, y)) {
        sky += black;
        ++skyCount;
      }
    }
  EXPECT_GT(sky / skyCount, 0.03) << "the sky lost its tone";
  EXPECT_LT(sun / sunCount, 0.5 * sky / skyCount) << "the sun is lost in the sky";
  EXPECT_GT(hills / hillsCount, 0.6);
}

// A drawing of dark shapes on white, their edges soft grey as icon themes
// draw them: passing the edges' error on would scatter dots beside the
// shapes; the icon keeps the shapes whole and clean.
TEST(LookTest, SoftEdgedShapesStayClean) {
  RgbaImage picture = icons::MakeRgbaImage(44, 32);
  for (int32_t y = 0; y < 32; ++y)
    for (int32_t x = 0; x < 44; ++x) {
      const double d = std::hypot(x - 21.5, y - 15.5);
      // A disc of radius 12 with a bar through it, each edge two pixels of grey.
      const double disc = std::clamp(12.0 - d, 0.0, 2.0) / 2.0;
      const double bar = std::clamp(3.0 - std::abs(y - 15.5), 0.0, 2.0) / 2.0;
      const auto v = static_cast<uint8_t>(250 - 220 * std::max(disc, bar));
      picture.At(x, y) = {v, v, v, 255};
    }
  const PalmtopImage icon = Look(picture);
  for (int32_t y = 0; y < 32; ++y)
    for (int32_t x = 0; x < 44; ++x) {
      const uint8_t v = picture.At(x, y).red;
      const bool ink = icons::PalmtopPixel(icon, x, y);
      if (v < 80) {
        EXPECT_TRUE(ink) << "shape at " << x << "," << y;
      }
      if (v > 200) {
        EXPECT_FALSE(ink) << "dot at " << x << "," << y;
      }
    }
}

TEST(LookTest, BackgroundAndReverseVideoStillApply) {
  const RgbaImage ring = Ring(32, {0, 0, 0, 255});
  const PalmtopImage plain = Look(ring);
  ConversionOptions reverse;
  reverse.reverseVideo = 1;
  const PalmtopImage reversed = Look(ring, reverse);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 44; ++x)
      ASSERT_NE(icons::PalmtopPixel(plain, x, y), icons::PalmtopPixel(reversed, x, y));
  ConversionOptions background;
  background.blackBackground = 1;
  const PalmtopImage dark = Look(ring, background);
  EXPECT_TRUE(icons::PalmtopPixel(dark, 0, 0));       // margin
  EXPECT_TRUE(icons::PalmtopPixel(dark, 6, 0));       // transparent corner
  EXPECT_TRUE(icons::PalmtopPixel(dark, 6 + 16, 3));  // the black ring on black
}

TEST(LookTest, LostPictureTellsBlankAndFloodedFromUniform) {
  const RgbaImage ring = Ring(32, {120, 120, 120, 255});
  ConversionOptions onlyBlack;  // LOOKSEE's rule: grey is not black
  PalmtopImage blank{};
  icons::PlaceImage(ring, {icons::InkColours}, onlyBlack, blank);
  EXPECT_EQ(icons::LostPicture(ring, onlyBlack, blank), icons::IconBlank);
  PalmtopImage flooded{};
  icons::PlaceImage(ring, {icons::InkThreshold, 255}, onlyBlack, flooded);
  // The transparent parts are white: a level of 255 inks only the ring.
  EXPECT_EQ(icons::LostPicture(ring, onlyBlack, flooded), icons::IconKeeps);
  const RgbaImage grey = icons::MakeRgbaImage(32, 32, {120, 120, 120, 255});
  icons::PlaceImage(grey, {icons::InkThreshold, 255}, onlyBlack, flooded);
  EXPECT_EQ(icons::LostPicture(grey, onlyBlack, flooded), icons::IconKeeps);  // uniform
  RgbaImage two = grey;
  two.At(3, 3) = {250, 250, 250, 255};
  icons::PlaceImage(two, {icons::InkThreshold, 255}, onlyBlack, flooded);
  EXPECT_EQ(icons::LostPicture(two, onlyBlack, flooded), icons::IconFlooded);
}

}  // namespace
