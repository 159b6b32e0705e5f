// From colour to ink: where a picture of any size lands on the palmtop icon,
// how scaling averages, and the three rules (colours, threshold, dither)
// under the whole-picture options.

#include "icons/ink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "icons/icon_file.h"
#include "icons/windows_icon.h"
#include "support/e2e.h"
#include "support/tools.h"

namespace {

using icons::BitImage;
using icons::ConversionOptions;
using icons::PalmtopImage;
using icons::RgbaImage;
using icons::RgbaPixel;

// One picture size and the spot on the 44 x 32 icon where PlacementOf should put it.
struct PlaceRow {
  int32_t width, height;
  icons::Placement want;
};

TEST(InkTest, EverySizeFitsTheIconKeepingItsAspectCentred) {
  // The picture is scaled by the smaller of 44/width and 32/height, and the space left over is
  // halved. For 640 x 200 the width decides: 200 x 44 / 640 is 13.75, so 14 rows, starting at (32
  // - 14) / 2 = 9. An odd remainder rounds down: 33 x 32 leaves 11 columns and starts at 5.
  const PlaceRow rows[] = {
      {32, 32, {6, 0, 32, 32}},  // where LOOKSEE puts a Windows icon
      {44, 32, {0, 0, 44, 32}},  // pixel for pixel
      {16, 16, {6, 0, 32, 32}},  // small ones grow
      {48, 48, {6, 0, 32, 32}},   {256, 256, {6, 0, 32, 32}},
      {88, 32, {0, 8, 44, 16}},    // wide: fills the width
      {10, 40, {18, 0, 8, 32}},    // tall: fills the height
      {640, 200, {0, 9, 44, 14}},  // a palmtop screen: 44 x 13.75, rounded
      {1000, 1, {0, 15, 44, 1}},   // never less than a pixel
      {1, 1000, {21, 0, 1, 32}},  {33, 32, {5, 0, 33, 32}},
  };
  for (const PlaceRow& row : rows) {
    const icons::Placement got = icons::PlacementOf(row.width, row.height);
    EXPECT_EQ(got.x, row.want.x) << row.width << " x " << row.height;
    EXPECT_EQ(got.y, row.want.y) << row.width << " x " << row.height;
    EXPECT_EQ(got.width, row.want.width) << row.width << " x " << row.height;
    EXPECT_EQ(got.height, row.want.height) << row.width << " x " << row.height;
  }
}

TEST(InkTest, ScalingAveragesTheAreaEachPixelCovers) {
  // 3 x 1 to 2 x 1: the middle pixel is shared half and half.
  RgbaImage three = icons::MakeRgbaImage(3, 1);
  // Each of the two target pixels covers one and a half source pixels, so its own end pixel weighs
  // twice as much as the shared middle one.
  three.At(0, 0) = {0, 0, 0, 255};
  three.At(1, 0) = {90, 90, 90, 255};
  three.At(2, 0) = {240, 240, 240, 255};
  const RgbaImage two = icons::ScaleImage(three, 2, 1);
  EXPECT_EQ(two.At(0, 0), (RgbaPixel{30, 30, 30, 255}));     // (2 x 0 + 1 x 90) / 3
  EXPECT_EQ(two.At(1, 0), (RgbaPixel{190, 190, 190, 255}));  // (1 x 90 + 2 x 240) / 3
  // 2 x 2 to 1 x 1, one pixel transparent: it lends no colour, a quarter of
  // the alpha.
  RgbaImage square = icons::MakeRgbaImage(2, 2, {200, 100, 0, 255});
  // The blue is there to be noticed: if colours were averaged without regard to alpha, it would
  // tint the result. The alpha itself averages over all four pixels, 3 x 255 / 4 = 191.25, kept as
  // 191.
  square.At(1, 1) = {0, 0, 255, 0};
  EXPECT_EQ(icons::ScaleImage(square, 1, 1).At(0, 0), (RgbaPixel{200, 100, 0, 191}));
  // Growing repeats pixels.
  const RgbaImage grown = icons::ScaleImage(three, 6, 2);
  // Columns 0 and 1 must match source column 0, columns 2 and 3 source column 1, and so on. The
  // source row stays 0 because both grown rows come from the single one.
  for (int32_t y = 0; y < 2; ++y)
    for (int32_t x = 0; x < 6; ++x) EXPECT_EQ(grown.At(x, y), three.At(x / 2, 0));
}

// The same 32 x 32 icon through the palmtop's reader and through the new
// readers' path (RGBA, placed under the colour rule): the same bits under
// every option. This is what keeps LOOKSEE and the host tools in agreement.
TEST(InkTest, A32PixelPictureInksAsLookseeConvertsTheSameIcon) {
  // The seed is fixed, so a failing round comes back with the same icon and options on the next
  // run.
  std::mt19937 random(3);
  for (int round = 0; round < 16; ++round) {
    icons::WindowsPixels pixels;
    RgbaImage picture = icons::MakeRgbaImage(32, 32);
    for (std::size_t y = 0; y < 32; ++y)
      for (std::size_t x = 0; x < 32; ++x) {
        pixels.colour[y][x] = static_cast<uint8_t>(random() % 16);
        // About a quarter of the pixels are transparent, and they keep a random colour too, which
        // must make no difference to the bits.
        pixels.transparent[y][x] = random() % 4 == 0;
        const auto& c = icons::StandardPalette[pixels.colour[y][x]];
        // The RGBA twin takes the exact palette colour, so the nearest-colour search has to come
        // back to the index stored in the icon.
        picture.At(static_cast<int32_t>(x), static_cast<int32_t>(y)) = {
            c.red, c.green, c.blue, static_cast<uint8_t>(pixels.transparent[y][x] ? 0 : 255)};
      }
    const auto file = icons::MakeWindowsIcon(pixels);
    ConversionOptions options;
    for (auto& entry : options.colours) entry.selected = static_cast<int16_t>(random() % 2);
    // Bit 0 of the round sets the background and bit 1 the reversal, so the 16 rounds pass through
    // the four combinations four times. Round 2, for one, has a plain background and reversed
    // video.
    options.blackBackground = static_cast<int16_t>(round & 1);
    options.reverseVideo = static_cast<int16_t>((round >> 1) & 1);
    PalmtopImage looksee{}, placed{};
    ASSERT_TRUE(icons::ConvertWindowsIcon(file, options, looksee).ok());
    // At 32 x 32 the picture is placed at column 6 without scaling, so no averaging can blur the
    // comparison.
    icons::PlaceImage(picture, {}, options, placed);
    EXPECT_EQ(looksee, placed) << "round " << round;
  }
}

TEST(InkTest, A44By32PictureMapsPixelForPixel) {
  std::mt19937 random(4);
  RgbaImage picture = icons::MakeRgbaImage(44, 32);
  // Pure black and white only, so that the expected bit can be read straight from the red channel.
  for (auto& pixel : picture.pixels)
    pixel = random() % 2 ? RgbaPixel{0, 0, 0, 255} : RgbaPixel{255, 255, 255, 255};
  PalmtopImage placed{};
  icons::PlaceImage(picture, {}, ConversionOptions{}, placed);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 44; ++x)
      ASSERT_EQ(icons::PalmtopPixel(placed, x, y), picture.At(x, y).red == 0) << x << ", " << y;
  EXPECT_TRUE(icons::CheckPalmtopIcon(icons::WritePalmtopIcon(placed)).ok());
}

TEST(InkTest, ThresholdTurnsDarkerThanTheLevelBlack) {
  // Grey levels 0..255 in a row, and one transparent pixel.
  RgbaImage ramp = icons::MakeRgbaImage(257, 1);
  // Column x holds grey x, which lets the checks below compare the column number with the level
  // directly.
  for (int32_t x = 0; x < 256; ++x) {
    const auto v = static_cast<uint8_t>(x);
    ramp.At(x, 0) = {v, v, v, 255};
  }
  // The pixel is black with an alpha of 100, not 0: partly transparent must count as transparent.
  // Taken as opaque, it would ink as black at level 1 even where the background is white.
  ramp.At(256, 0) = {0, 0, 0, 100};
  // The levels include both ends: 0 leaves every grey white, and 255 blackens all but pure white.
  // At 128 the greys 0 to 127 turn black.
  for (const int level : {0, 1, 128, 255})
    for (const int16_t reverse : {int16_t{0}, int16_t{1}})
      for (const int16_t background : {int16_t{0}, int16_t{1}}) {
        ConversionOptions options;
        options.reverseVideo = reverse;
        options.blackBackground = background;
        const BitImage ink =
            icons::InkImage(ramp, {icons::InkThreshold, static_cast<uint8_t>(level)}, options);
        // The comparison is strict, so a grey equal to the level stays white. Reversal then flips
        // the answer: grey 100 at level 128 is black, or white when reversed.
        for (int32_t x = 0; x < 256; ++x)
          ASSERT_EQ(ink.At(x, 0), (x < level) != (reverse != 0))
              << "level " << level << " grey " << x << " reverse " << reverse;
        // The level plays no part here. The background option gives the bit and reversal flips it,
        // so with both set the pixel is white.
        EXPECT_EQ(ink.At(256, 0), (background != 0) != (reverse != 0)) << "transparent";
      }
  // Luminance weighs green most: pure green is light, pure blue dark.
  EXPECT_EQ(icons::Luminance({0, 255, 0}), 150);
  // The weights are the usual 0.299, 0.587 and 0.114 for red, green and blue: 0.114 x 255 is
  // 29.07, and 0.587 x 255 is 149.7, which rounds to 150.
  EXPECT_EQ(icons::Luminance({0, 0, 255}), 29);
  EXPECT_EQ(icons::Luminance({255, 255, 255}), 255);
}

TEST(InkTest, DitherKeepsTheMeanGreyOfFlatAreas) {
  for (const int grey : {0, 32, 64, 128, 192, 230, 255}) {
    const auto v = static_cast<uint8_t>(grey);
    const RgbaImage flat = icons::MakeRgbaImage(64, 64, {v, v, v, 255});
    const BitImage ink = icons::InkImage(flat, {icons::InkDither, 0}, ConversionOptions{});
    int black = 0;
    // Each entry is 0 or 1, so the sum is the number of black pixels among 64 x 64 = 4096.
    for (const uint8_t bit : ink.black) black += bit;
    const double share = black / 4096.0;
    // For grey 64 the share should be 1 - 64/255 = 0.749, about 3068 black pixels. The tolerance
    // of 0.01 allows some 40 pixels either way, since error carried off the edges is lost.
    EXPECT_NEAR(share, 1.0 - grey / 255.0, 0.01) << "grey " << grey;
  }
}

TEST(InkTest, DitherSpreadsNoErrorThroughTransparentPixels) {
  // Two grey halves parted by a transparent column: the right half inks as
  // it does alone, whatever the left half holds.
  const RgbaPixel grey{100, 100, 100, 255};
  RgbaImage alone = icons::MakeRgbaImage(9, 9, grey);
  // Columns 0 to 8 are the left half, 9 is the gap, and 10 to 18 are the right half, which
  // explains the x + 10 in the comparison below.
  RgbaImage parted = icons::MakeRgbaImage(19, 9, grey);
  for (int32_t y = 0; y < 9; ++y) {
    parted.At(9, y) = {0, 0, 0, 0};
    // The left half gets a red ramp from 0 to 240, unlike the even grey, so that any error leaking
    // across the gap would alter the right half.
    for (int32_t x = 0; x < 9; ++x) parted.At(x, y) = {static_cast<uint8_t>(x * 30), 50, 0, 255};
  }
  const icons::InkRule dither{icons::InkDither, 0};
  ConversionOptions options;
  options.blackBackground = 1;
  const BitImage a = icons::InkImage(alone, dither, options);
  const BitImage b = icons::InkImage(parted, dither, options);
  for (int32_t y = 0; y < 9; ++y) {
    EXPECT_TRUE(b.At(9, y)) << "the transparent column is background";
    for (int32_t x = 0; x < 9; ++x) ASSERT_EQ(a.At(x, y), b.At(x + 10, y)) << x << ", " << y;
  }
}

TEST(InkTest, ColoursTakeTheNearestStandardColour) {
  RgbaImage picture = icons::MakeRgbaImage(3, 1);
  picture.At(0, 0) = {250, 10, 5, 255};     // red
  picture.At(1, 0) = {10, 10, 120, 255};    // dark blue
  picture.At(2, 0) = {250, 250, 240, 255};  // white
  ConversionOptions options;
  // Every colour is switched off first, so the outcome doesn't depend on which ones
  // ConversionOptions selects by default.
  for (auto& entry : options.colours) entry.selected = 0;
  options.colours[9].selected = 1;  // "Red"
  const BitImage ink = icons::InkImage(picture, {}, options);
  EXPECT_TRUE(ink.At(0, 0));
  EXPECT_FALSE(ink.At(1, 0));
  EXPECT_FALSE(ink.At(2, 0));
  for (int k = 0; k < icons::ColourCount; ++k)
    EXPECT_EQ(icons::NearestStandardColour(icons::StandardPalette[static_cast<std::size_t>(k)]), k);
}

// Every pixel of the placed icon as the rule says, found pixel by pixel: the
// nearest standard colour of each picture pixel, the background elsewhere.
void ExpectPlacedPixelByPixel(const RgbaImage& picture, const std::string& what) {
  // The generator starts afresh in each call, so every picture is tried under the same eight
  // option sets.
  std::mt19937 random(17);
  const icons::Placement place = icons::PlacementOf(picture.width, picture.height);
  // A picture that already has its placed size is used as it is; otherwise the expectation starts
  // from the averaged pixels, not the original ones.
  const RgbaImage placed = place.width == picture.width && place.height == picture.height
                               ? picture
                               : icons::ScaleImage(picture, place.width, place.height);
  for (int round = 0; round < 8; ++round) {
    ConversionOptions options;
    for (auto& entry : options.colours) entry.selected = static_cast<int16_t>(random() % 2);
    options.blackBackground = static_cast<int16_t>(round & 1);
    options.reverseVideo = static_cast<int16_t>((round >> 1) & 1);
    // The expected bits come from BackgroundBit and ColourBit themselves, so this helper checks
    // placement and colour lookup, not those two functions.
    const bool background = icons::BackgroundBit(options);
    PalmtopImage icon{};
    icons::PlaceImage(picture, {}, options, icon);
    for (int y = 0; y < icons::PalmtopHeight; ++y)
      for (int x = 0; x < icons::PalmtopWidth; ++x) {
        const int px = x - place.x, py = y - place.y;
        bool want = background;
        if (px >= 0 && px < place.width && py >= 0 && py < place.height) {
          const RgbaPixel& p = placed.At(px, py);
          if (!icons::Transparent(p))
            want =
                icons::ColourBit(options, icons::NearestStandardColour({p.red, p.green, p.blue}));
        }
        ASSERT_EQ(icons::PalmtopPixel(icon, x, y), want)
            << what << " round " << round << " pixel (" << x << ", " << y << ")";
      }
    // A row is 6 bytes, 48 bits for 44 pixels. The low four bits of its last byte lie past the
    // right edge and must stay clear under a black or reversed background too.
    for (std::size_t row = 0; row < icons::PalmtopHeight; ++row)
      ASSERT_EQ(icon[icons::PalmtopHeaderBytes + row * icons::PalmtopRowBytes + 5] & 0x0F, 0)
          << what << ": bits beyond the image";
  }
}

TEST(InkTest, ColoursOfEveryPictureSizeInkAsEachPixelsNearestColour) {
  std::mt19937 random(23);
  // These cover a picture with side margins, an exact fit, growth from one pixel and from an odd
  // size, shrinking, and a wide strip.
  const std::pair<int32_t, int32_t> sizes[] = {{32, 32}, {44, 32}, {1, 1},
                                               {13, 7},  {48, 48}, {300, 20}};
  for (const auto& [w, h] : sizes) {
    // Colours from all over the cube, so that many share a remembered slot.
    RgbaImage picture = icons::MakeRgbaImage(w, h);
    for (auto& p : picture.pixels)
      p = {static_cast<uint8_t>(random()), static_cast<uint8_t>(random()),
           static_cast<uint8_t>(random()), static_cast<uint8_t>(random() % 4 == 0 ? 0 : 255)};
    ExpectPlacedPixelByPixel(picture, std::to_string(w) + " x " + std::to_string(h));
  }
}

TEST(InkTest, ToolIconsOfManyColoursInkAsEachPixelsNearestColour) {
  const auto icotool = icontest::FindTool("icotool");
  const auto convert = icontest::FindConvert();
  // Either tool is enough; the list of commands below holds only what the installed ones can make.
  if (!icotool && !convert) GTEST_SKIP() << "neither icotool nor ImageMagick is installed";
  e2e::TempDir work;
  std::mt19937 random(29);
  // Side 32 is placed without scaling, while 48 has to be averaged down.
  for (const int32_t side : {32, 48}) {
    RgbaImage source = icons::MakeRgbaImage(side, side);
    for (auto& p : source.pixels)
      p = {static_cast<uint8_t>(random()), static_cast<uint8_t>(random()),
           static_cast<uint8_t>(random()), static_cast<uint8_t>(random() % 5 == 0 ? 0 : 255)};
    const std::filesystem::path png = work / ("source" + std::to_string(side) + ".png");
    icontest::WriteRgbaPng(png, source);
    std::vector<std::vector<std::string>> makers;
    for (const char* bits : {"8", "24", "32"})
      if (icotool) makers.push_back({*icotool, "-c", "-b", bits, "-o", "", png.string()});
    if (convert) makers.push_back({*convert, png.string(), ""});
    int n = 0;
    for (auto& argv : makers) {
      const std::filesystem::path made =
          work / (std::to_string(side) + "_" + std::to_string(++n) + ".ico");
      *std::find(argv.begin(), argv.end(), "") = made.string();
      const e2e::RunResult run = e2e::Run(argv);
      ASSERT_EQ(run.status, 0) << argv[0] << ": " << run.err;
      RgbaImage picture;
      const icons::Verdict verdict =
          icons::ReadIconOrPicture(icontest::ReadBytes(made), {}, picture);
      ASSERT_TRUE(verdict.ok()) << made << ": " << verdict.message;
      // The expectation is built from the picture just read, so whatever colours the tool changed
      // while writing the icon do not matter here.
      ExpectPlacedPixelByPixel(picture, made.filename().string());
    }
  }
}

}  // namespace
