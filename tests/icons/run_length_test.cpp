// Run-length BMP files (RLE8, RLE4) and 32-bit icons without a mask, each
// read as ImageMagick reads the same file.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "icons/icon_file.h"
#include "icons/picture.h"
#include "support/e2e.h"
#include "support/tools.h"

namespace {

namespace fs = std::filesystem;
using icons::RgbaImage;
using icons::RgbaPixel;

// Appends the low 16 bits of `v`, low byte first; anything above them is dropped by the casts.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
// The low half goes out first, so the four bytes are little-endian as BMP and ICO files want them:
// 2835 (0x0B13) becomes 13 0B 00 00 in hex.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// A BMP file of a 40-byte header, a table of `colours` grey-and-colour
// entries and the run-length `pixels` as given.
std::vector<uint8_t> RunLengthBmp(int32_t width, int32_t height, int bits,
                                  const std::vector<uint8_t>& pixels) {
  const uint32_t colours = 1u << bits;
  // File header, info header and four bytes per palette entry: 14 + 40 + 1024 = 1078 for 8 bits,
  // 14 + 40 + 64 = 118 for 4 bits.
  const uint32_t offset = 14 + 40 + 4 * colours;
  std::vector<uint8_t> out = {'B', 'M'};
  Put32(out, offset + static_cast<uint32_t>(pixels.size()));
  Put32(out, 0);
  Put32(out, offset);
  Put32(out, 40);
  Put32(out, static_cast<uint32_t>(width));
  // A positive height means rows run bottom up, so the first row encoded in `pixels` is the
  // picture's lowest.
  Put32(out, static_cast<uint32_t>(height));
  Put16(out, 1);
  Put16(out, static_cast<uint32_t>(bits));
  // The compression field: 1 is RLE8, 2 is RLE4. `bits` must be 8 or 4, since any other depth
  // would be labelled RLE4.
  Put32(out, bits == 8 ? 1 : 2);
  Put32(out, static_cast<uint32_t>(pixels.size()));
  Put32(out, 2835);
  Put32(out, 2835);
  Put32(out, colours);
  Put32(out, 0);
  for (uint32_t k = 0; k < colours; ++k) {
    // Blue and red wrap at 256 (entry 7 has blue 259 - 256 = 3), but green differs in every entry,
    // so a wrongly decoded index always shows as a wrong colour.
    out.push_back(static_cast<uint8_t>(k * 37));   // blue
    out.push_back(static_cast<uint8_t>(255 - k));  // green
    out.push_back(static_cast<uint8_t>(k * 91));   // red
    out.push_back(0);
  }
  out.insert(out.end(), pixels.begin(), pixels.end());
  return out;
}

// The sizes are compared first so that the loops index both pictures within their bounds. A failed
// ASSERT leaves only this helper, at the first differing pixel, and the calling test runs on;
// callers therefore make this their last step.
void ExpectSame(const RgbaImage& ours, const RgbaImage& theirs, const std::string& what) {
  ASSERT_EQ(ours.width, theirs.width) << what;
  ASSERT_EQ(ours.height, theirs.height) << what;
  for (int32_t y = 0; y < ours.height; ++y)
    for (int32_t x = 0; x < ours.width; ++x)
      ASSERT_EQ(ours.At(x, y), theirs.At(x, y)) << what << " (" << x << ", " << y << ")";
}

// `pixels` holds the encoded stream, not one value per pixel. `name` becomes part of the test's
// name, so it may hold only letters, digits and underscores.
struct RunCase {
  const char* name;
  int32_t width, height;
  int bits;
  std::vector<uint8_t> pixels;
};

class RunLengthTest : public ::testing::TestWithParam<RunCase> {};

// Runs, absolute stretches (odd lengths, padded), row ends, a move and the
// picture's end, as real encoders write them.
TEST_P(RunLengthTest, ReadsAsImageMagickDoes) {
  const auto convert = icontest::FindConvert();
  if (!convert) GTEST_SKIP() << "ImageMagick's convert is not installed";
  const RunCase& c = GetParam();
  e2e::TempDir work;
  const fs::path file = work / "runs.bmp";
  const std::vector<uint8_t> bytes = RunLengthBmp(c.width, c.height, c.bits, c.pixels);
  icontest::WriteBytes(file, bytes);
  RgbaImage ours;
  const icons::Verdict verdict = icons::ReadPicture(bytes, ours);
  ASSERT_TRUE(verdict.ok()) << verdict.message;
  const auto theirs = icontest::ConvertReading(*convert, file);
  ASSERT_TRUE(theirs) << "ImageMagick cannot read " << file;
  ExpectSame(ours, *theirs, c.name);
}

// In RLE4 a run alternates its two nibbles: 5, 0x1F gives 1 F 1 F 1. Absolute stretches are padded
// to an even number of bytes, so five pixels (0x12 0x34 0x50) take a fourth byte. The 0 before the
// last 4, 0xCC is that padding, and 4, 0xCC is a run of four, making 5 + 4 = 9 pixels. When
// editing, keep each full row's total at the width, 7 or 9.
INSTANTIATE_TEST_SUITE_P(
    BothDepths, RunLengthTest,
    ::testing::Values(
        RunCase{"rle8", 7, 4, 8, {3, 9,   0,  3,  1,  2,  5, 0, 1, 4,
                                  0, 0,           // run, absolute of 3 (padded), run
                                  7, 200, 0,  0,  // a whole row
                                  0, 4,   10, 11, 12, 13, 3, 7, 0, 0,  // absolute of 4, run
                                  2, 6,   0,  0,  0,  1}},  // the top row's end never reached
        RunCase{"rle4", 9, 3, 4, {5,    0x1F, 0,    3,    0x23,
                                  0x40, 1,    0x50, 0,    0,  // run of turns, absolute of 3, run
                                  9,    0xAB, 0,    0,        // a whole row
                                  0,    5,    0x12, 0x34, 0x50,
                                  0,    4,    0xCC, 0,    1}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(RunLengthFileTest, ImageMagicksOwnRle8ReadsAsItReadsIt) {
  const auto convert = icontest::FindConvert();
  if (!convert) GTEST_SKIP() << "ImageMagick's convert is not installed";
  e2e::TempDir work;
  const fs::path file = work / "rle.bmp";
  const e2e::RunResult run =
      e2e::Run({*convert, "-size", "37x23", "gradient:red-blue", "-colors", "40", "-type",
                "Palette", "-compress", "RLE", "BMP3:" + file.string()});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<uint8_t> bytes = icontest::ReadBytes(file);
  ASSERT_GE(bytes.size(), 34u);
  // Byte 30 is the low byte of the compression field (14 + 16). Without this check the test could
  // pass on an uncompressed file and prove nothing about runs.
  ASSERT_EQ(bytes[30], 1) << "ImageMagick wrote no RLE8 file";
  RgbaImage ours;
  const icons::Verdict verdict = icons::ReadPicture(bytes, ours);
  ASSERT_TRUE(verdict.ok()) << verdict.message;
  const auto theirs = icontest::ConvertReading(*convert, file);
  ASSERT_TRUE(theirs);
  ExpectSame(ours, *theirs, "ImageMagick's RLE8");
}

// A 32-bit icon image of only its colour rows: the alpha is its mask.
TEST(RunLengthFileTest, AThirtyTwoBitIconWithoutItsMaskReadsByItsAlpha) {
  constexpr int32_t Side = 16;
  std::vector<uint8_t> image;
  Put32(image, 40);
  Put32(image, Side);
  // An icon's bitmap header counts colour rows and mask rows together, so it says 32 although only
  // the 16 colour rows follow.
  Put32(image, 2 * Side);
  Put16(image, 1);
  Put16(image, 32);
  // The header's remaining 24 bytes, compression among them, are zero: 16 + 24 = 40.
  for (int k = 0; k < 6; ++k) Put32(image, 0);
  for (int32_t y = 0; y < Side; ++y) {  // bottom row first
    for (int32_t x = 0; x < Side; ++x) {
      image.push_back(static_cast<uint8_t>(x * 16));  // blue
      image.push_back(static_cast<uint8_t>(y * 16));  // green
      image.push_back(200);                           // red
      image.push_back(x < 4 ? 0 : 255);               // left quarter clear
    }
  }
  std::vector<uint8_t> file = {0, 0, 1, 0, 1, 0, Side, Side, 0, 0, 1, 0, 32, 0};
  Put32(file, static_cast<uint32_t>(image.size()));
  // The image follows the 6-byte directory and its single 16-byte entry. Its size, written just
  // before, is 40 + 16 * 16 * 4 = 1064.
  Put32(file, 22);
  file.insert(file.end(), image.begin(), image.end());

  icons::IconFile icon;
  const icons::Verdict listed = icons::ReadIconFile(file, icon);
  ASSERT_TRUE(listed.ok()) << listed.message;
  ASSERT_EQ(icon.entries.size(), 1u);
  EXPECT_EQ(icon.entries[0].depth, 32);
  RgbaImage ours;
  const icons::Verdict read = icons::ReadIconImage(file, icon.entries[0], ours);
  ASSERT_TRUE(read.ok()) << read.message;
  EXPECT_EQ(ours.At(0, 0).alpha, 0);
  // The top row is stored last, as y = 15, so its green is 240; blue at x = 8 is 128. A reader
  // that did not flip the rows would give green 0.
  EXPECT_EQ(ours.At(8, 0), (RgbaPixel{200, static_cast<uint8_t>((Side - 1) * 16), 128, 255}));

  // Looked up only now, so the checks above run even where ImageMagick is missing.
  const auto convert = icontest::FindConvert();
  if (!convert) GTEST_SKIP() << "ImageMagick's convert is not installed";
  e2e::TempDir work;
  icontest::WriteBytes(work / "nomask.ico", file);
  const auto theirs = icontest::ConvertReading(*convert, work / "nomask.ico");
  ASSERT_TRUE(theirs) << "ImageMagick cannot read the icon";
  ASSERT_EQ(theirs->width, Side);
  for (int32_t y = 0; y < Side; ++y) {
    for (int32_t x = 0; x < Side; ++x) {
      ASSERT_EQ(ours.At(x, y).alpha, theirs->At(x, y).alpha) << x << ", " << y;
      // Colour under a fully clear pixel is invisible and readers may differ on it, so there only
      // the alpha has to agree.
      if (ours.At(x, y).alpha != 0) {
        ASSERT_EQ(ours.At(x, y), theirs->At(x, y)) << x << ", " << y;
      }
    }
  }
}

}  // namespace
