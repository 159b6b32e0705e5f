#include "icons/windows_icon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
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
  // Image count, colour count, planes, bit count, size, offset and the
  // bitmap header: offsets 4, 5 and 8 to 61, everything before the colour
  // table.
  for (std::size_t at : {4u, 5u}) bytes[at] = 0xEE;
  for (std::size_t at = 8; at < 62; ++at) bytes[at] = 0xEE;
  PalmtopImage scrambled{};
  const icons::Check check = icons::ConvertWindowsIcon(bytes, ConversionOptions{}, scrambled);
  EXPECT_TRUE(check.ok()) << check.message;
  EXPECT_EQ(plain, scrambled);
}

// Tools order their tables as they like: a value means the colour its own
// table gives it, taken as the nearest standard colour. The same picture
// stored with a shuffled, slightly off table converts as with the standard
// one.
TEST(WindowsIconTest, PixelValuesMeanTheColoursOfTheIconsOwnTable) {
  std::mt19937 random(11);
  const WindowsPixels pixels = RandomPixels(random);
  std::array<uint8_t, 16> position{};  // standard colour k is stored at position[k]
  for (std::size_t k = 0; k < 16; ++k) position[k] = static_cast<uint8_t>(k);
  std::shuffle(position.begin(), position.end(), random);
  WindowsPixels stored = pixels;
  for (auto& row : stored.colour)
    for (auto& value : row) value = position[value];
  std::vector<uint8_t> shuffled = Bytes(stored);
  for (std::size_t k = 0; k < 16; ++k) {
    const auto& c = icons::StandardPalette[k];
    const std::size_t at = 62 + 4 * std::size_t{position[k]};
    // Off by a little, as a tool's rounding may be; never nearer another.
    shuffled[at] = static_cast<uint8_t>(c.blue > 0x80 ? c.blue - 9 : c.blue + 9);
    shuffled[at + 1] = c.green;
    shuffled[at + 2] = c.red;
  }
  const std::vector<uint8_t> standard = Bytes(pixels);
  for (int round = 0; round < 8; ++round) {
    ConversionOptions options;
    for (auto& entry : options.colours) entry.selected = static_cast<int16_t>(random() % 2);
    options.reverseVideo = static_cast<int16_t>(round % 2);
    PalmtopImage want{}, got{};
    ASSERT_TRUE(icons::ConvertWindowsIcon(standard, options, want).ok());
    ASSERT_TRUE(icons::ConvertWindowsIcon(shuffled, options, got).ok());
    EXPECT_EQ(want, got) << "round " << round;
  }
}

TEST(WindowsIconTest, EachTableEntryTakesTheNearestStandardColourTiesToTheLower) {
  struct Row {
    icons::Rgb colour;
    int standard;
  };
  const Row rows[] = {
      {{0x00, 0x00, 0x00}, 0},
      {{0xFF, 0xFF, 0xFF}, 15},
      {{0xC0, 0xC0, 0xC0}, 7},
      {{0xF0, 0x10, 0x10}, 9},
      {{0x90, 0x08, 0x00}, 1},
      {{0x20, 0x20, 0x20}, 0},
      {{0x60, 0x60, 0x60}, 8},
      {{0xE0, 0xE0, 0xE0}, 15},
      // Half way between black (0) and dark red (1): the lower.
      {{0x40, 0x00, 0x00}, 0},
      // Half way between dark grey (8) and light grey (7): the lower.
      {{0xA0, 0xA0, 0xA0}, 7},
  };
  for (const Row& row : rows) {
    std::vector<uint8_t> bytes = Bytes(WindowsPixels{});  // every pixel value 0, opaque
    bytes[62] = row.colour.blue;
    bytes[63] = row.colour.green;
    bytes[64] = row.colour.red;
    for (int k = 0; k < 16; ++k) {
      ConversionOptions options;
      for (auto& entry : options.colours) entry.selected = 0;
      options.colours[static_cast<std::size_t>(k)].selected = 1;
      PalmtopImage image{};
      ASSERT_TRUE(icons::ConvertWindowsIcon(bytes, options, image).ok());
      EXPECT_EQ(icons::PalmtopPixel(image, 10, 10), k == row.standard)
          << int{row.colour.red} << "," << int{row.colour.green} << "," << int{row.colour.blue}
          << " with colour " << k << " ticked";
    }
  }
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
