/*
 * Checks the 200-byte palmtop icon: an 8-byte header, then 32 rows of 6 bytes, one bit per pixel.
 * The tests start from a valid file or a blank image, change one thing, and look at the verdict or
 * at single bytes. Reading goes through the length and header checks before the image is touched,
 * and writing must yield a file that passes those same checks.
 */
#include "icons/palmtop_icon.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using icons::PalmtopImage;

std::vector<uint8_t> ValidIcn(uint8_t fill = 0) {
  std::vector<uint8_t> bytes(icons::PalmtopIconSize, fill);
  std::copy(icons::IcnHeader.begin(), icons::IcnHeader.end(), bytes.begin());
  return bytes;
}

TEST(PalmtopIconTest, RefusesEveryLengthButTwoHundred) {
  for (std::size_t size : {0u, 1u, 8u, 199u, 201u, 210u, 766u, 65536u}) {
    // The resize cuts the valid file short or pads it with zeros, so from 8 bytes up the header is
    // still right and only the length can be at fault.
    std::vector<uint8_t> bytes = ValidIcn();
    bytes.resize(size, 0);
    const icons::Check check = icons::CheckPalmtopIcon(bytes);
    EXPECT_EQ(check.result, icons::Refused) << size;
    EXPECT_EQ(check.message, "Invalid icon file size") << size;
  }
}

TEST(PalmtopIconTest, RefusesAnyHeaderByteThatDiffers) {
  for (std::size_t at = 0; at < icons::PalmtopHeaderBytes; ++at) {
    std::vector<uint8_t> bytes = ValidIcn();
    // Flipping a bit guarantees a different value whatever the byte held, and the other seven
    // header bytes stay valid.
    bytes[at] ^= 0x08;  // width 44 becomes 36, height 32 becomes 40, ...
    const icons::Check check = icons::CheckPalmtopIcon(bytes);
    EXPECT_EQ(check.result, icons::Refused) << at;
    EXPECT_EQ(check.message, "Invalid icon file") << at;
  }
}

TEST(PalmtopIconTest, AcceptsAnyPixelBytesAndCopiesThem) {
  for (uint8_t fill : std::initializer_list<uint8_t>{0x00, 0xFF, 0x5A}) {
    const std::vector<uint8_t> bytes = ValidIcn(fill);
    PalmtopImage image{};
    const icons::Check check = icons::ReadPalmtopIcon(bytes, image);
    EXPECT_TRUE(check.ok());
    EXPECT_TRUE(check.message.empty());
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), image.begin()));
  }
}

TEST(PalmtopIconTest, RefusalLeavesTheImageAsItWas) {
  PalmtopImage image = icons::BlankPalmtopImage();
  image[100] = 0xA5;
  const PalmtopImage before = image;
  // Pixels of 0xFF would show at once if anything were copied before the header is checked.
  std::vector<uint8_t> bytes = ValidIcn(0xFF);
  bytes[4] = 40;
  EXPECT_FALSE(icons::ReadPalmtopIcon(bytes, image).ok());
  EXPECT_EQ(image, before);
}

TEST(PalmtopIconTest, PixelsAreLaidOutMostSignificantBitLeftmostTopRowFirst) {
  PalmtopImage image = icons::BlankPalmtopImage();
  icons::SetPalmtopPixel(image, 0, 0, true);
  icons::SetPalmtopPixel(image, 9, 1, true);
  icons::SetPalmtopPixel(image, 43, 31, true);
  // Pixel x sits in byte x / 8 of its row under mask 0x80 >> (x % 8). For (43, 31) that is byte 5
  // and 0x80 >> 3 = 0x10.
  EXPECT_EQ(image[8], 0x80);
  EXPECT_EQ(image[8 + 6 + 1], 0x40);
  EXPECT_EQ(image[8 + 6 * 31 + 5], 0x10);
  EXPECT_TRUE(icons::PalmtopPixel(image, 9, 1));
  EXPECT_FALSE(icons::PalmtopPixel(image, 8, 1));
  EXPECT_FALSE(icons::PalmtopPixel(image, 44, 31));  // outside: never black
  icons::SetPalmtopPixel(image, 44, 0, true);        // outside: ignored
  icons::SetPalmtopPixel(image, -1, 0, true);
  // Column 44 would be bit 0x08 of this byte.
  EXPECT_EQ(image[8 + 5], 0x00);
  icons::SetPalmtopPixel(image, 9, 1, false);
  EXPECT_EQ(image[8 + 6 + 1], 0x00);
}

TEST(PalmtopIconTest, WrittenFileHasTheHeaderAndNoBitsBeyondTheImage) {
  PalmtopImage image{};
  // This overwrites the header too, so the writer has to supply its own.
  image.fill(0xFF);
  const PalmtopImage file = icons::WritePalmtopIcon(image);
  EXPECT_TRUE(icons::CheckPalmtopIcon(file).ok());
  for (int y = 0; y < icons::PalmtopHeight; ++y) {
    EXPECT_EQ(file[8 + 6 * static_cast<std::size_t>(y) + 5], 0xF0) << y;
    for (int x = 0; x < icons::PalmtopWidth; ++x) EXPECT_TRUE(icons::PalmtopPixel(file, x, y));
  }
}

}  // namespace
