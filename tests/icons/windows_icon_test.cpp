#include "icons/windows_icon.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using icons::ConversionOptions;
using icons::PalmtopImage;
using icons::WindowsPixels;

std::vector<uint8_t> Bytes(const WindowsPixels& pixels) {
  const auto file = icons::MakeWindowsIcon(pixels);
  return {file.begin(), file.end()};
}

WindowsPixels RandomPixels(std::mt19937& random) {
  WindowsPixels pixels;
  for (auto& row : pixels.colour)
    for (auto& value : row) value = static_cast<uint8_t>(random() % 16);
  for (auto& row : pixels.transparent)
    for (auto&& see : row) see = random() % 4 == 0;
  return pixels;
}

// The colour rule read pixel by pixel from a picture, as a user would
// describe it: margins and transparent pixels take the background, opaque
// pixels are black when their colour is selected, and reverse video inverts
// everything.
bool ExpectedBlack(const WindowsPixels& pixels, const ConversionOptions& options, int x, int y) {
  const bool reverse = options.reverseVideo != 0;
  const bool background = (options.blackBackground != 0) != reverse;
  if (x < 6 || x >= 38) return background;
  const auto i = static_cast<std::size_t>(x - 6);
  const auto row = static_cast<std::size_t>(y);
  if (pixels.transparent[row][i]) return background;
  return (options.colours[pixels.colour[row][i]].selected != 0) != reverse;
}

std::string Mismatch(const PalmtopImage& image, const WindowsPixels& pixels,
                     const ConversionOptions& options) {
  for (int y = 0; y < icons::PalmtopHeight; ++y)
    for (int x = 0; x < icons::PalmtopWidth; ++x)
      if (icons::PalmtopPixel(image, x, y) != ExpectedBlack(pixels, options, x, y))
        return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ")";
  for (int y = 0; y < icons::PalmtopHeight; ++y)
    if ((image[8 + 6 * static_cast<std::size_t>(y) + 5] & 0x0F) != 0)
      return "bits beyond the image in row " + std::to_string(y);
  return "";
}

TEST(WindowsIconTest, RefusesByLengthTypeAndSize) {
  struct Case {
    const char* what;
    std::size_t size;
    std::size_t at;  // byte to change, or 0 with value 0 for none
    uint8_t value;
    const char* message;
  };
  const Case cases[] = {
      {"empty", 0, 0, 0, "Invalid icon file size"},
      {"one short", 765, 0, 0, "Invalid icon file size"},
      {"one long", 767, 0, 0, "Invalid icon file size"},
      {"64 KB", 65536, 0, 0, "Invalid icon file size"},
      {"palmtop icon length", 200, 0, 0, "Invalid icon file size"},
      {"reserved word low", 766, 0, 1, "Invalid icon file"},
      {"reserved word high", 766, 1, 1, "Invalid icon file"},
      {"cursor", 766, 2, 2, "Invalid icon file"},
      {"type 0", 766, 2, 0, "Invalid icon file"},
      {"type high byte", 766, 3, 1, "Invalid icon file"},
      {"width 16", 766, 6, 16, "Invalid icon file"},
      {"width 0 (256)", 766, 6, 0, "Invalid icon file"},
      {"height 48", 766, 7, 48, "Invalid icon file"},
  };
  const std::vector<uint8_t> good = Bytes(WindowsPixels{});
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = good;
    bytes.resize(c.size, 0);
    if (c.at != 0 || c.value != 0) bytes[c.at] = c.value;
    PalmtopImage image{};
    image[50] = 0x77;
    const PalmtopImage before = image;
    const icons::Check check = icons::ConvertWindowsIcon(bytes, ConversionOptions{}, image);
    EXPECT_EQ(check.result, icons::Refused) << c.what;
    EXPECT_EQ(check.message, c.message) << c.what;
    EXPECT_EQ(image, before) << c.what << ": a refusal must leave the image alone";
  }
}

TEST(WindowsIconTest, IgnoresTheFieldsItDoesNotConsult) {
  std::mt19937 random(7);
  const WindowsPixels pixels = RandomPixels(random);
  std::vector<uint8_t> bytes = Bytes(pixels);
  PalmtopImage plain{};
  ASSERT_TRUE(icons::ConvertWindowsIcon(bytes, ConversionOptions{}, plain).ok());
  // Image count, colour count, planes, bit count, size, offset, the bitmap
  // header and the colour table: all of offsets 4, 5 and 8 to 125.
  for (std::size_t at : {4u, 5u}) bytes[at] = 0xEE;
  for (std::size_t at = 8; at < icons::WindowsBitmapOffset; ++at) bytes[at] = 0xEE;
  PalmtopImage scrambled{};
  const icons::Check check = icons::ConvertWindowsIcon(bytes, ConversionOptions{}, scrambled);
  EXPECT_TRUE(check.ok()) << check.message;
  EXPECT_EQ(plain, scrambled);
}

TEST(WindowsIconTest, ConversionFollowsTheColourRuleUnderEveryOption) {
  std::mt19937 random(2024);
  for (int round = 0; round < 40; ++round) {
    const WindowsPixels pixels = RandomPixels(random);
    const std::vector<uint8_t> bytes = Bytes(pixels);
    ConversionOptions options;
    if (round > 0)
      for (auto& entry : options.colours) entry.selected = static_cast<int16_t>(random() % 2);
    for (int16_t background : std::initializer_list<int16_t>{0, 1})
      for (int16_t reverse : std::initializer_list<int16_t>{0, 1}) {
        options.blackBackground = background;
        options.reverseVideo = reverse;
        PalmtopImage image{};
        ASSERT_TRUE(icons::ConvertWindowsIcon(bytes, options, image).ok());
        EXPECT_TRUE(std::equal(icons::IcnHeader.begin(), icons::IcnHeader.end(), image.begin()));
        EXPECT_EQ(Mismatch(image, pixels, options), "")
            << "round " << round << ", background " << background << ", reverse " << reverse;
      }
  }
}

TEST(WindowsIconTest, TopLeftOfTheIconIsColumnSixOfTheTopRow) {
  // The file stores rows bottom up; a single black pixel at the picture's top
  // left must not land at the bottom.
  WindowsPixels pixels;
  for (auto& row : pixels.colour) row.fill(15);
  pixels.colour[0][0] = 0;
  PalmtopImage image{};
  ASSERT_TRUE(icons::ConvertWindowsIcon(Bytes(pixels), ConversionOptions{}, image).ok());
  const auto file = icons::MakeWindowsIcon(pixels);
  EXPECT_EQ(file[icons::WindowsBitmapOffset + 31 * 16], 0x0F);  // stored in the last row
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 44; ++x) EXPECT_EQ(icons::PalmtopPixel(image, x, y), x == 6 && y == 0);
}

TEST(WindowsIconTest, InitialOptionsTurnOnlyBlackBlack) {
  WindowsPixels pixels;
  for (std::size_t y = 0; y < 32; ++y)
    for (std::size_t x = 0; x < 32; ++x) pixels.colour[y][x] = static_cast<uint8_t>(x / 2);
  pixels.transparent[5].fill(true);  // black underneath, but see-through
  PalmtopImage image{};
  ASSERT_TRUE(icons::ConvertWindowsIcon(Bytes(pixels), ConversionOptions{}, image).ok());
  int black = 0;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 44; ++x) black += icons::PalmtopPixel(image, x, y);
  EXPECT_EQ(black, 2 * 31);  // columns 6 and 7 of every opaque row
  EXPECT_FALSE(icons::PalmtopPixel(image, 6, 5));
}

TEST(WindowsIconTest, MadeFileHasAFullHeaderAndTheStandardPalette) {
  const auto file = icons::MakeWindowsIcon(WindowsPixels{});
  const std::vector<uint8_t> head(file.begin(), file.begin() + 62);
  const std::vector<uint8_t> expected = {
      0,  0,  1,  0, 1,    0,                                    // ICONDIR
      32, 32, 16, 0, 1,    0, 4, 0, 0xE8, 2, 0, 0, 22, 0, 0, 0,  // entry: 744 bytes at 22
      40, 0,  0,  0, 32,   0, 0, 0, 64,   0, 0, 0, 1,  0, 4, 0,  // BITMAPINFOHEADER
      0,  0,  0,  0, 0x80, 2, 0, 0, 0,    0, 0, 0, 0,  0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(head, expected);
  // B, G, R, 0: dark red, then bright blue.
  EXPECT_EQ(file[62 + 4], 0x00);
  EXPECT_EQ(file[62 + 6], 0x80);
  EXPECT_EQ(file[62 + 4 * 12], 0xFF);
  EXPECT_EQ(file[62 + 4 * 12 + 2], 0x00);
}

}  // namespace
