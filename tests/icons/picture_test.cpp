// The picture readers against ImageMagick's own reading of the same files, in
// every kind ImageMagick writes, and against hand-made files for what the
// tools never write (plain and binary PBM, damaged and lying headers).

#include "icons/picture.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <random>
#include <string>
#include <vector>

#include "support/e2e.h"
#include "support/tools.h"

namespace {

namespace fs = std::filesystem;
using icons::RgbaImage;
using icons::RgbaPixel;

// The literal becomes a std::string before its bytes are copied, so it ends at its first zero
// byte. Zero bytes have to be added afterwards, as the 640 x 200 test does with resize.
std::vector<uint8_t> Text(const std::string& text) {
  return {text.begin(), text.end()};
}

// Few colours, so that palette kinds hold the picture losslessly; a
// transparent border and a few holes.
RgbaImage Source(int32_t width, int32_t height) {
  const std::vector<RgbaPixel> colours = {
      {0, 0, 0, 255}, {255, 255, 255, 255}, {200, 30, 40, 255}, {20, 90, 220, 255}};
  // A fixed seed gives the same holes on every run. The draw comes last in the `||` chain below,
  // so border pixels use up no random number; reordering that test would move the holes.
  std::mt19937 random(7);
  RgbaImage image = icons::MakeRgbaImage(width, height);
  // Colours run in blocks 3 wide and 5 high, stepping one colour along and one down: at (7, 11), 7
  // / 3 + 11 / 5 = 4, and 4 % 4 = 0 gives black.
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x)
      image.At(x, y) = (x == 0 || y == 0 || random() % 9 == 0)
                           ? RgbaPixel{0, 0, 0, 0}
                           : colours[static_cast<std::size_t>(x / 3 + y / 5) % colours.size()];
  return image;
}

// Equal where both are opaque; transparent in the same places.
void ExpectSame(const RgbaImage& ours, const RgbaImage& theirs, int tolerance,
                const std::string& what) {
  // A failed ASSERT leaves this helper but not the test that called it. The sizes are compared
  // first because the loops index both pictures with the bounds of `ours`.
  ASSERT_EQ(ours.width, theirs.width) << what;
  ASSERT_EQ(ours.height, theirs.height) << what;
  for (int32_t y = 0; y < ours.height; ++y)
    for (int32_t x = 0; x < ours.width; ++x) {
      const RgbaPixel &a = ours.At(x, y), &b = theirs.At(x, y);
      ASSERT_NEAR(a.alpha, b.alpha, tolerance) << what << " (" << x << ", " << y << ")";
      // Nothing shows through a fully transparent pixel, so two readers may hold different colours
      // there without either being wrong.
      if (a.alpha == 0) continue;
      ASSERT_NEAR(a.red, b.red, tolerance) << what << " (" << x << ", " << y << ")";
      ASSERT_NEAR(a.green, b.green, tolerance) << what << " (" << x << ", " << y << ")";
      ASSERT_NEAR(a.blue, b.blue, tolerance) << what << " (" << x << ", " << y << ")";
    }
}

// One way of writing the source picture with convert, and what reading it back must give. `kind`
// is what FileKind must answer, and `tolerance` is the largest difference allowed in a channel: 0
// for most rows, 1 for the 16-bit ones and for grey with alpha.
struct ToolKind {
  const char* name;
  std::vector<std::string> options;  // between the input and the output
  std::string output;                // ImageMagick's "KIND:file" prefix and the suffix
  int16_t kind;
  int tolerance;
};

class PictureToolTest : public ::testing::TestWithParam<ToolKind> {};

TEST_P(PictureToolTest, ReadsAsImageMagickDoes) {
  const auto convert = icontest::FindConvert();
  if (!convert) GTEST_SKIP() << "ImageMagick's convert is not installed";
  const ToolKind& row = GetParam();
  e2e::TempDir work;
  const fs::path source = work / "source.png";
  icontest::WriteRgbaPng(source, Source(37, 23));
  // The part of `output` after the colon becomes the suffix: "PNG32:png" gives the file made.png.
  const fs::path made = work / ("made." + row.output.substr(row.output.find(':') + 1));
  std::vector<std::string> argv = {*convert, source.string()};
  // The options follow the input because operators such as -flatten work on pictures already
  // loaded.
  argv.insert(argv.end(), row.options.begin(), row.options.end());
  // The part up to and including the colon goes before the path, as in "PNG32:" and then the path
  // of made.png. The suffix alone could not tell PNG8 from PNG32, or BMP2 from BMP3.
  argv.push_back(row.output.substr(0, row.output.find(':') + 1) + made.string());
  const e2e::RunResult run = e2e::Run(argv);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<uint8_t> bytes = icontest::ReadBytes(made);
  EXPECT_EQ(icons::FileKind(bytes), row.kind) << row.name;
  RgbaImage ours;
  const icons::Verdict verdict = icons::ReadPicture(bytes, ours);
  ASSERT_TRUE(verdict.ok()) << row.name << ": " << verdict.message;
  // Both readers are given the file convert made, not the source picture. Options such as
  // -monochrome or -colors change the pixels, and those changes must not count as reading errors.
  const auto theirs = icontest::ConvertReading(*convert, made);
  ASSERT_TRUE(theirs) << "ImageMagick cannot read back " << made;
  ExpectSame(ours, *theirs, row.tolerance, row.name);
}

// The lambda at the end takes each row's name as the test's suffix, so names must differ and keep
// to letters, digits and underscores. Most rows without alpha are flattened first, which merges
// the transparent border and holes into a background.
INSTANTIATE_TEST_SUITE_P(
    EveryKind, PictureToolTest,
    ::testing::Values(
        ToolKind{"png_rgba8", {}, "PNG32:png", icons::KindPng, 0},
        ToolKind{"png_rgb8", {"-background", "white", "-flatten"}, "PNG24:png", icons::KindPng, 0},
        ToolKind{"png_palette_trns", {}, "PNG8:png", icons::KindPng, 0},
        ToolKind{"png_rgba16", {"-depth", "16"}, "PNG64:png", icons::KindPng, 1},
        ToolKind{"png_rgb16", {"-flatten", "-depth", "16"}, "PNG48:png", icons::KindPng, 1},
        ToolKind{"png_grey1", {"-flatten", "-monochrome"}, "PNG:png", icons::KindPng, 0},
        ToolKind{"png_grey_alpha",
                 {"-colorspace", "Gray", "-define", "png:color-type=4"},
                 "PNG:png",
                 icons::KindPng,
                 1},
        ToolKind{"bmp_v5_32_alpha", {}, "BMP:bmp", icons::KindBmp, 0},
        ToolKind{"bmp3_24", {"-flatten"}, "BMP3:bmp", icons::KindBmp, 0},
        ToolKind{"bmp3_8", {"-flatten", "-type", "Palette"}, "BMP3:bmp", icons::KindBmp, 0},
        ToolKind{"bmp3_4",
                 {"-flatten", "-colors", "4", "-type", "Palette"},
                 "BMP3:bmp",
                 icons::KindBmp,
                 0},
        ToolKind{"bmp3_1", {"-flatten", "-monochrome"}, "BMP3:bmp", icons::KindBmp, 0},
        ToolKind{"bmp2_core", {"-flatten", "-type", "Palette"}, "BMP2:bmp", icons::KindBmp, 0},
        ToolKind{"bmp_rgb565",
                 {"-flatten", "-define", "bmp:subtype=RGB565"},
                 "BMP:bmp",
                 icons::KindBmp,
                 0},
        ToolKind{"pbm_binary", {"-flatten", "-monochrome"}, "PBM:pbm", icons::KindPbm, 0},
        ToolKind{"pbm_plain",
                 {"-flatten", "-monochrome", "-compress", "none"},
                 "PBM:pbm",
                 icons::KindPbm,
                 0}),
    [](const auto& row) { return std::string(row.param.name); });

// A 16-bit PNG says nothing of its light unless a chunk does: viewers then
// take it as sRGB, like an 8-bit one, and so must we (not as linear light).
struct GreyFile {
  const char* name;
  std::vector<std::string> options;
};

class SixteenBitGreyTest : public ::testing::TestWithParam<GreyFile> {};

TEST_P(SixteenBitGreyTest, ReadsAsImageMagickDoes) {
  const auto convert = icontest::FindConvert();
  if (!convert) GTEST_SKIP() << "ImageMagick's convert is not installed";
  e2e::TempDir work;
  const fs::path made = work / "grey.png";
  // Colour type 0 is grey without alpha. A row's own options are added after these, so the alpha
  // row's later png:color-type=4 takes the place of this one.
  std::vector<std::string> argv = {*convert, "-size", "8x4",     "xc:gray(25%)",
                                   "-depth", "16",    "-define", "png:color-type=0"};
  argv.insert(argv.end(), GetParam().options.begin(), GetParam().options.end());
  argv.push_back("PNG:" + made.string());
  const e2e::RunResult run = e2e::Run(argv);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<uint8_t> bytes = icontest::ReadBytes(made);
  // The bit depth is at byte 24 of a PNG: 8 of signature, 4 of chunk length, 4 of type, 4 of width
  // and 4 of height come before it. Without this check an 8-bit file would pass and prove nothing
  // about 16-bit reading.
  ASSERT_EQ(bytes.at(24), 16) << "ImageMagick wrote no 16-bit PNG";
  RgbaImage ours;
  const icons::Verdict verdict = icons::ReadPicture(bytes, ours);
  ASSERT_TRUE(verdict.ok()) << verdict.message;
  const auto theirs = icontest::ConvertReading(*convert, made);
  ASSERT_TRUE(theirs);
  // One step is allowed for rounding 16 bits to 8. The mistake looked for is far larger: a sample
  // at a quarter of full scale is about 64 of 255, but taken as linear light and encoded for sRGB
  // it becomes about 137.
  ExpectSame(ours, *theirs, 1, GetParam().name);
  // A 25 % grey is dark: under the middle of the scale either way.
  EXPECT_LT(ours.At(0, 0).red, 100) << GetParam().name;
}

// Excluding the chunks leaves the file with no word on its gamma or colour profile. The alpha row
// sets 60% rather than 0, since ExpectSame skips the colours of fully transparent pixels.
INSTANTIATE_TEST_SUITE_P(
    WithAndWithoutGamma, SixteenBitGreyTest,
    ::testing::Values(GreyFile{"with_gama", {}},
                      GreyFile{"without_gama",
                               {"-define", "png:exclude-chunks=gAMA,cHRM,sRGB,iCCP,bKGD"}},
                      GreyFile{"with_alpha_without_gama",
                               {"-alpha", "set", "-channel", "A", "-evaluate", "set", "60%",
                                "+channel", "-define", "png:color-type=4", "-define",
                                "png:exclude-chunks=gAMA,cHRM,sRGB,iCCP,bKGD"}}),
    [](const auto& row) { return std::string(row.param.name); });

// In the first binary row, 10100000 01111111, the leading 0 and 1 of the second byte are pixels 8
// and 9. The six ones after them are padding: a reader that ran on into them would begin the
// second row with black pixels.
TEST(PictureTest, PbmBinaryAndPlainReadTheSameBits) {
  // 10 x 2: the second byte of each binary row holds two pixels and padding.
  const std::vector<uint8_t> binary = {'P',        '4',        '\n',       '#',       ' ', 'c',
                                       '\n',       '1',        '0',        ' ',       '2', '\n',
                                       0b10100000, 0b01111111, 0b00000001, 0b10000000};
  // Plain PBM allows its digits run together or spaced apart; the first row here does one and the
  // second the other.
  const std::vector<uint8_t> plain = Text("P1\n# c\n10 2\n1010000001\n0 0 0 0 0 0 0 1 1 0\n");
  for (const auto& bytes : {binary, plain}) {
    // A new picture for each form, so that the second pass cannot succeed on pixels left by the
    // first.
    RgbaImage image;
    const icons::Verdict verdict = icons::ReadPbm(bytes, image);
    ASSERT_TRUE(verdict.ok()) << verdict.message;
    ASSERT_EQ(image.width, 10);
    ASSERT_EQ(image.height, 2);
    const std::string expected =
        "1010000001"
        "0000000110";
    for (int32_t y = 0; y < 2; ++y)
      for (int32_t x = 0; x < 10; ++x) {
        const bool black = expected[static_cast<std::size_t>(y * 10 + x)] == '1';
        const RgbaPixel want = black ? RgbaPixel{0, 0, 0, 255} : RgbaPixel{255, 255, 255, 255};
        EXPECT_EQ(image.At(x, y), want) << "(" << x << ", " << y << ")";
      }
  }
}

TEST(PictureTest, ThePalmtopScreenshotSizeReads) {
  std::vector<uint8_t> bytes = Text("P4\n640 200\n");
  // A row of 640 pixels takes 80 bytes, so 200 rows add 16000 zero bytes, all white, to whatever
  // length the header has.
  bytes.resize(bytes.size() + 80 * 200, 0);
  // The highest bit of a byte is its leftmost pixel. The last byte covers x = 632 to 639, so 0x01
  // blackens x = 639; with the bit order reversed it would be x = 632.
  bytes.back() = 0x01;  // the bottom right pixel
  RgbaImage image;
  ASSERT_TRUE(icons::ReadPicture(bytes, image).ok());
  EXPECT_EQ(image.width, 640);
  EXPECT_EQ(image.height, 200);
  EXPECT_EQ(image.At(639, 199).red, 0);
  EXPECT_EQ(image.At(638, 199).red, 255);
}

// A file that must be refused, and the beginning of the message expected. The end may be left out,
// as for "BMP picture is larger than", where the limit follows.
struct Refused {
  const char* name;
  std::vector<uint8_t> bytes;
  std::string message;
};

class PictureRefusalTest : public ::testing::TestWithParam<Refused> {};

TEST_P(PictureRefusalTest, SaysWhatItFoundAndLeavesThePictureAlone) {
  // The picture starts with a size and a colour of its own, so that a reader which resized or
  // cleared it before finding the fault would be noticed.
  RgbaImage image = icons::MakeRgbaImage(2, 1, {1, 2, 3, 4});
  const icons::Verdict verdict = icons::ReadPicture(GetParam().bytes, image);
  EXPECT_FALSE(verdict.ok());
  EXPECT_EQ(verdict.message.substr(0, GetParam().message.size()), GetParam().message);
  EXPECT_EQ(image.width, 2);
  EXPECT_EQ(image.pixels.front(), (RgbaPixel{1, 2, 3, 4}));
}

// Builds a 14-byte file header and a 40-byte info header, 54 bytes in all, in a file of `total`
// bytes that is otherwise zero. The compression field therefore means uncompressed, and palette
// and pixels are zeros. `total` must be at least 2, because the two signature letters are stored
// without a bounds check.
std::vector<uint8_t> Bmp(int32_t width, int32_t height, uint16_t bits, uint32_t offBits,
                         std::size_t total) {
  std::vector<uint8_t> bytes(total, 0);
  bytes[0] = 'B';
  bytes[1] = 'M';
  // Stores `count` bytes, lowest first as BMP wants, and drops those that would fall past the end,
  // so a file may be cut short inside its headers.
  const auto put = [&](std::size_t at, uint32_t value, int count) {
    for (int k = 0; k < count; ++k)
      if (at + static_cast<std::size_t>(k) < bytes.size())
        bytes[at + static_cast<std::size_t>(k)] = static_cast<uint8_t>(value >> (8 * k));
  };
  // In order: where the pixels start, the info header's size, width, height, the single colour
  // plane and the bits per pixel.
  put(10, offBits, 4);
  put(14, 40, 4);
  put(18, static_cast<uint32_t>(width), 4);
  put(22, static_cast<uint32_t>(height), 4);
  put(26, 1, 2);
  put(28, bits, 2);
  return bytes;
}

// An RLE8 picture of `width` x `height` whose runs are `runs` bytes long.
std::vector<uint8_t> RunLengthBmp(int32_t width, int32_t height, std::size_t runs) {
  // The 1024 bytes are a palette of 256 entries of 4 bytes, so the runs start at byte 1078.
  std::vector<uint8_t> bytes = Bmp(width, height, 8, 54 + 1024, 54 + 1024 + runs);
  // Byte 30 is the low byte of the compression field, where 1 means RLE8.
  bytes[30] = 1;
  return bytes;
}

// The short files miss by known amounts. A 24-bit row of 16 pixels is 48 bytes, so
// bmp_rows_past_end holds 15 of its 16 rows. pbm_short_rows needs 2 bytes for each of 3 rows and
// has 3 of the 6. pbm_plain_short needs 6 digits and has 4 before the x.
INSTANTIATE_TEST_SUITE_P(
    Damaged, PictureRefusalTest,
    ::testing::Values(
        Refused{"unknown", Text("GIF89a"), "not a PNG, BMP or PBM picture"},
        Refused{"empty", {}, "not a PNG, BMP or PBM picture"},
        Refused{"png_truncated",
                {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H'},
                "damaged PNG picture"},
        Refused{"bmp_rows_past_end", Bmp(16, 16, 24, 54, 54 + 48 * 15), "BMP picture is too short"},
        Refused{"bmp_offset_past_end", Bmp(1, 1, 24, 0xFFFFFFF0, 58), "BMP picture is too short"},
        Refused{"bmp_two_bits", Bmp(4, 4, 2, 54, 200), "BMP picture has 2 bits per pixel"},
        Refused{"bmp_huge", Bmp(100000, 100000, 1, 54, 200), "BMP picture is larger than"},
        Refused{"bmp_no_pixels", Bmp(0, 5, 8, 54, 200), "BMP picture has no pixels"},
        Refused{"bmp_rle_claims_more_than_its_runs_hold", RunLengthBmp(4096, 4096, 4),
                "BMP picture is too short for its size"},
        Refused{"pbm_short_rows", Text("P4 16 3\n\x01\x02\x03"), "PBM picture ends before"},
        Refused{"pbm_plain_short", Text("P1 3 2 1 0 1 0 x"), "PBM picture ends before"},
        Refused{"pbm_plain_claims_more_than_it_holds", Text("P1 16000 2000 1 0 1"),
                "PBM picture ends before"},
        Refused{"pbm_no_height", Text("P4 16\n"), "PBM picture has an unreadable header"},
        Refused{"pbm_huge", Text("P4 99999999 2\n"), "PBM picture has an unreadable header"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(PictureTest, CropKeepsPixelsAndMakesTheOutsideTransparent) {
  RgbaImage image = icons::MakeRgbaImage(3, 2, {9, 9, 9, 255});
  image.At(2, 1) = {1, 2, 3, 255};
  // The part starts at (1, 0) and is 4 x 3, so it passes the right and bottom edges. Its (1, 1) is
  // the source's (2, 1), while its (2, 0) would be column 3 and its (0, 2) row 2, neither of which
  // exists.
  const RgbaImage part = icons::CropImage(image, 1, 0, 4, 3);
  ASSERT_EQ(part.width, 4);
  EXPECT_EQ(part.At(1, 1), (RgbaPixel{1, 2, 3, 255}));
  EXPECT_EQ(part.At(0, 0), (RgbaPixel{9, 9, 9, 255}));
  EXPECT_EQ(part.At(2, 0).alpha, 0);
  EXPECT_EQ(part.At(0, 2).alpha, 0);
}

}  // namespace

namespace {

// The checksum PNG puts after each chunk, worked out a bit at a time. It covers the chunk's type
// and data but not its length, so callers pass a vector that begins with the type.
uint32_t Crc32(std::span<const uint8_t> bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (const uint8_t byte : bytes) {
    crc ^= byte;
    // `0u - (crc & 1)` is all ones when the low bit is set and zero otherwise, so the polynomial
    // is mixed in for set bits without a branch.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

// A PNG whose header claims width x height RGBA pixels, with a few bytes of
// picture data: a decoder that believed it would allocate for all of them.
std::vector<uint8_t> ClaimingPng(uint32_t width, uint32_t height) {
  std::vector<uint8_t> bytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13};
  std::vector<uint8_t> chunk = {'I', 'H', 'D', 'R'};
  // PNG numbers go highest byte first: 4000 is written 00 00 0F A0.
  for (const uint32_t v : {width, height})
    for (int b = 3; b >= 0; --b) chunk.push_back(static_cast<uint8_t>(v >> (8 * b)));
  chunk.insert(chunk.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA
  // The checksums are right, so a refusal cannot be put down to a damaged chunk.
  const uint32_t crc = Crc32(chunk);
  bytes.insert(bytes.end(), chunk.begin(), chunk.end());
  for (int b = 3; b >= 0; --b) bytes.push_back(static_cast<uint8_t>(crc >> (8 * b)));
  std::vector<uint8_t> data = {'I', 'D', 'A', 'T'};
  // Four bytes of type and 200 of filler. 0x55 cannot begin a zlib stream, so a decoder that got
  // as far as the data would fail with some other message than the size one.
  data.resize(4 + 200, 0x55);
  bytes.insert(bytes.end(), {0, 0, 0, 200});
  bytes.insert(bytes.end(), data.begin(), data.end());
  const uint32_t dataCrc = Crc32(data);
  for (int b = 3; b >= 0; --b) bytes.push_back(static_cast<uint8_t>(dataCrc >> (8 * b)));
  return bytes;
}

TEST(PictureTest, APngClaimingMorePixelsThanItsBytesHoldIsRefusedBeforeDecoding) {
  RgbaImage image;
  // 4000 x 4000 RGBA pixels need 64,000,000 bytes. Deflate expands about 1032 times at best, so
  // 200 bytes could yield some 206,000.
  EXPECT_EQ(icons::ReadPng(ClaimingPng(4000, 4000), image).message,
            "PNG picture is too short for its size");
  // The limit holds for each side: 20000 is too wide although the picture has just 200,000 pixels.
  EXPECT_EQ(icons::ReadPng(ClaimingPng(20000, 10), image).message,
            "PNG picture is larger than the 16384 x 16384 pixels read");
  EXPECT_EQ(image.width, 0);
}

// A good 1 x 1 PNG with, before its data, a `type` chunk claiming nearly
// 2 GB of a file of a hundred bytes.
std::vector<uint8_t> RunawayChunkPng(const char* type) {
  std::vector<uint8_t> bytes = ClaimingPng(1, 1);
  // The length is 0x78000019, or 2,013,265,945. That is still below the 2^31 - 1 the format
  // allows, so the number alone is not grounds for refusal; it has to be held against the size of
  // the file.
  std::vector<uint8_t> chunk = {0x78, 0, 0, 0x19};
  chunk.insert(chunk.end(), type, type + 4);
  chunk.insert(chunk.end(), {'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 'x'});
  // The header ends at byte 33: 8 of signature, 4 of length, 4 of type, 13 of data and 4 of
  // checksum. `type` must have at least four characters, as four are copied above.
  bytes.insert(bytes.begin() + 33, chunk.begin(), chunk.end());
  return bytes;
}

// libpng allocated such a chunk's whole length before finding it missing.
TEST(PictureTest, AChunkClaimingMoreThanTheFileIsRefusedWithoutItsMemory) {
  // Each type is read in a child process of its own. The peak memory getrusage reports does not go
  // down again within a process, so one type's peak would hide the next one's.
  for (const char* type : {"tEXt", "zTXt", "iTXt", "iCCP", "sPLT", "eXIf", "prVt"}) {
    const std::vector<uint8_t> bytes = RunawayChunkPng(type);
    int pipes[2];
    ASSERT_EQ(pipe(pipes), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(pipes[0]);
      rusage before{}, after{};
      getrusage(RUSAGE_SELF, &before);
      RgbaImage image;
      const std::string message = icons::ReadPng(bytes, image).message;
      getrusage(RUSAGE_SELF, &after);
      // The answer is the growth in peak memory, a space, then the reader's message. It is short
      // enough for the pipe to hold, so the child can finish before the parent reads.
      const std::string answer = std::to_string(after.ru_maxrss - before.ru_maxrss) + " " + message;
      const ssize_t wrote = write(pipes[1], answer.data(), answer.size());
      // _exit skips the exit handlers and buffered output copied from the parent, which would
      // otherwise run or print twice. A short write becomes status 1, which the parent checks.
      _exit(wrote == static_cast<ssize_t>(answer.size()) ? 0 : 1);
    }
    // The parent has to close its own writing end before reading: while it stays open, read would
    // not report the end of the data and the loop below would wait for ever.
    close(pipes[1]);
    std::string answer;
    std::array<char, 256> block{};
    for (ssize_t got; (got = read(pipes[0], block.data(), block.size())) > 0;)
      answer.append(block.data(), static_cast<std::size_t>(got));
    close(pipes[0]);
    int status = 0;
    // Waiting comes after the pipe is drained, and it also clears away the finished child before
    // the next type starts another.
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << type;
    // The first space is the separator; the message after it has spaces of its own.
    const std::size_t space = answer.find(' ');
    ASSERT_NE(space, std::string::npos) << type;
    // Linux gives ru_maxrss in kilobytes, so the limit is 256 MB. The claimed chunk would come to
    // about 1,966,080 KB.
    EXPECT_LT(std::stol(answer.substr(0, space)), 256L * 1024) << type << ": KB more in use";
    EXPECT_EQ(answer.substr(space + 1), "damaged PNG picture: read beyond end of data") << type;
  }
}

}  // namespace

namespace {

// The palmtop's own screenshots, binary PBM and PNG of one screen, read as
// the same 640 x 200 picture, and as the tests' own screenshot reader sees it.
TEST(PictureTest, ThePalmtopsScreenshotsReadAsTheScreen) {
  if (!fs::exists(e2e::Bin("looksee"))) GTEST_SKIP() << "looksee is not built in this tree";
  e2e::TempDir work;
  const fs::path c = work / "C";
  fs::create_directories(c / "BIN");
  fs::copy_file(e2e::Bin("looksee"), c / "BIN" / "LOOKSEE.EXE");
  const fs::path pbm = work / "screen.pbm", png = work / "screen.png";
  // Both shots stand ahead of SPACE and F10 in the list, so no key comes between them and the two
  // files can be compared with one screen.
  const std::string keys = "shot:" + pbm.string() + " shot:" + png.string() + " SPACE F10";
  const e2e::RunResult run =
      e2e::RunPalmtop({"--headless", "--clock", "2026-12-23T10:00:00", "--drive", "C=" + c.string(),
                       "--keys", keys, "C:\\BIN\\LOOKSEE.EXE"});
  ASSERT_EQ(run.status, 0) << run.err;
  // The reference is the PBM as the tests' own reader sees it. The PBM pass thus compares two
  // readers on one file, and the PNG pass also shows that both shots hold the same pixels.
  const e2e::Picture screen = e2e::ReadPicture(pbm);
  ASSERT_FALSE(screen.empty());
  for (const fs::path& shot : {pbm, png}) {
    RgbaImage image;
    const icons::Verdict verdict = icons::ReadPicture(icontest::ReadBytes(shot), image);
    ASSERT_TRUE(verdict.ok()) << shot << ": " << verdict.message;
    ASSERT_EQ(image.width, 640);
    ASSERT_EQ(image.height, 200);
    int ink = 0;
    for (int32_t y = 0; y < 200; ++y)
      for (int32_t x = 0; x < 640; ++x) {
        const bool black = image.At(x, y).red < 128;
        ink += black;
        ASSERT_EQ(black, screen.at(x, y)) << shot.filename() << " (" << x << ", " << y << ")";
      }
    // Two blank pictures would agree at every pixel, so the comparison counts for something only
    // if there is enough ink on the screen.
    EXPECT_GT(ink, 1000) << "the about box shows";
  }
}

}  // namespace
