// Windows icons made by tools no one here wrote (icoutils' icotool, netpbm's
// ppmtowinicon) are accepted and converted pixel for pixel as an independent
// reading of the same file says: icotool -x decodes it to colours, each
// colour is named by the standard palette, and the colour rule is applied to
// those names, whatever order the tool gave its colour table. Skipped where the tools are not
// installed.

#include <png.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <sstream>
#include <vector>

#include "icons/windows_icon.h"
#include "support/e2e.h"

namespace {

namespace fs = std::filesystem;
using icons::ConversionOptions;
using icons::PalmtopImage;

// Walks the directories of PATH in order and returns the first candidate that access() reports as
// executable, as a shell would. The result is empty when none qualifies, and the tests turn that
// into a skip.
std::optional<std::string> FindTool(const std::string& name) {
  const char* path = std::getenv("PATH");
  // An unset PATH falls back to the two usual system directories, since building the stream from a
  // null pointer would be undefined.
  std::istringstream dirs(path ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    const fs::path candidate = fs::path(dir) / name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return std::nullopt;
}

// An RGBA picture of fixed size, held as one flat byte vector. r() takes the channel as c: 0 red,
// 1 green, 2 blue, 3 alpha. Alpha of pixel (2, 1) is at (32 + 2) * 4 + 3 = 139. The index is not
// checked, so x and y must stay below 32 and the vector must already be sized.
struct Rgba {
  std::vector<uint8_t> pixels;  // 32 x 32 x 4, top row first
  uint8_t r(int x, int y, int c) const {
    return pixels[static_cast<std::size_t>((y * 32 + x) * 4 + c)];
  }
};

// ASSERT_TRUE returns from this helper alone: a failed write marks the test as failed, but the
// caller carries on to its next step.
void WritePng(const fs::path& path, const Rgba& image) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = 32;
  png.height = 32;
  png.format = PNG_FORMAT_RGBA;
  // The first 0 keeps libpng's default handling of sample depth; the second is the row stride,
  // which tells libpng that the rows are packed without padding.
  ASSERT_TRUE(png_image_write_to_file(&png, path.c_str(), 0, image.pixels.data(), 0, nullptr));
}

// Uses libpng's simplified two-step read: the begin call takes in the header, the finish call
// converts the pixels to the format asked for. A palette or grey PNG therefore also arrives as
// four bytes per pixel.
std::optional<Rgba> ReadPng(const fs::path& path) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return std::nullopt;
  // Must be set before PNG_IMAGE_SIZE is used, because that macro works out the bytes per pixel
  // from the format.
  png.format = PNG_FORMAT_RGBA;
  Rgba image;
  image.pixels.resize(PNG_IMAGE_SIZE(png));
  // The size is tested first, so a picture of other dimensions is turned away before its pixels
  // are decoded. The buffer was sized from the real dimensions, not from 32 x 32.
  if (png.width != 32 || png.height != 32 ||
      !png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr)) {
    // When the size test fails, the finish call has not run and libpng still holds its read state,
    // which has to be released here.
    png_image_free(&png);
    return std::nullopt;
  }
  return image;
}

// The picture every tool is given: all 16 standard colours, so that every
// tool's colour table has 16 distinct entries, and a transparent border and
// diagonal.
Rgba SourcePicture() {
  Rgba image;
  image.pixels.resize(32 * 32 * 4);
  // The fixed seed makes repeated calls return the same picture, so a test can call this again and
  // compare with what the tool was given.
  std::mt19937 random(99);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const std::size_t at = static_cast<std::size_t>((y * 32 + x) * 4);
      // Clear pixels are the left column, the bottom row, the main diagonal and the antidiagonals
      // where x + y is a multiple of 11. The asymmetry makes a flipped or mirrored reading show up
      // as a mismatch.
      const bool transparent = x == 0 || y == 31 || x == y || (x + y) % 11 == 0;
      // The colour moves on one place every two columns and three places every four rows, with a
      // random step of 0 or 1. Pixel (10, 9) gives 5 + 3 * 2 = 11, so entry 11 or 12.
      const auto& c =
          icons::StandardPalette[(static_cast<std::size_t>(x / 2 + 3 * (y / 4)) + random() % 2) %
                                 16];
      // Clear pixels are zero in all channels, so alpha is what tells them from opaque black.
      image.pixels[at] = transparent ? 0 : c.red;
      image.pixels[at + 1] = transparent ? 0 : c.green;
      image.pixels[at + 2] = transparent ? 0 : c.blue;
      image.pixels[at + 3] = transparent ? 0 : 255;
    }
  return image;
}

// Standard colour (or -1: transparent) of every pixel, by the independent
// reading: the colour icotool -x decodes, named by the standard palette. The
// source picture holds standard colours only, so each is found exactly.
std::optional<std::vector<int>> IndependentIndices(const std::string& icotool, const fs::path& icon,
                                                   const fs::path& work, std::string& why) {
  const fs::path decoded = work / "decoded.png";
  const e2e::RunResult run = e2e::Run({icotool, "-x", "-o", decoded.string(), icon.string()});
  // Each refusal below fills why before returning nothing, so that the caller's ASSERT_TRUE can
  // print the reason.
  if (run.status != 0) {
    why = "icotool -x failed: " + run.err;
    return std::nullopt;
  }
  const std::optional<Rgba> image = ReadPng(decoded);
  if (!image) {
    why = "icotool -x gave no 32 x 32 PNG";
    return std::nullopt;
  }
  // Starts with every pixel transparent; the loop overwrites those it finds opaque.
  std::vector<int> indices(32 * 32, -1);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      // Alpha is cut at the halfway point: 127 leaves the pixel at -1, while 128 sends its colour
      // to the palette lookup.
      if (image->r(x, y, 3) < 128) continue;
      const icons::Rgb colour{image->r(x, y, 0), image->r(x, y, 1), image->r(x, y, 2)};
      const auto found =
          std::find(icons::StandardPalette.begin(), icons::StandardPalette.end(), colour);
      if (found == icons::StandardPalette.end()) {
        why = "a decoded colour is not a standard colour";
        return std::nullopt;
      }
      indices[static_cast<std::size_t>(y * 32 + x)] =
          static_cast<int>(found - icons::StandardPalette.begin());
    }
  return indices;
}

// The expected colour of one pixel of the 44 x 32 palmtop picture, true for black. The 32 icon
// columns sit at x = 6 to 37, with a margin of 6 on either side, so x = 6 reads icon column 0 and
// x = 37 reads column 31.
bool RuleBlack(const std::vector<int>& indices, const ConversionOptions& options, int x, int y) {
  const bool reverse = options.reverseVideo != 0;
  // The inequality of two booleans is an exclusive or: a black background under reverse video
  // comes out white, and a white one black.
  const bool background = (options.blackBackground != 0) != reverse;
  // Margins are settled before the index is computed, since x - 6 would otherwise fall outside the
  // icon's row.
  if (x < 6 || x >= 38) return background;
  const int index = indices[static_cast<std::size_t>(y * 32 + x - 6)];
  if (index < 0) return background;
  // A ticked colour is black, an unticked one white, and reverse video swaps them, as it does the
  // background.
  return (options.colours[static_cast<std::size_t>(index)].selected != 0) != reverse;
}

// Converts the file under eight option sets and compares all 44 x 32 pixels with RuleBlack.
// Indices must hold 32 x 32 entries in row order, as IndependentIndices returns them.
void ExpectAgreement(const fs::path& icon, const std::vector<int>& indices) {
  const std::string text = e2e::ReadFile(icon);
  const std::vector<uint8_t> bytes(text.begin(), text.end());
  std::mt19937 random(5);
  for (int round = 0; round < 8; ++round) {
    ConversionOptions options;
    // Rounds 0 to 3 keep the default colour ticks, and rounds 4 to 7 draw random ones from the
    // fixed seed, so a failing round can be repeated.
    if (round >= 4)
      for (auto& entry : options.colours) entry.selected = static_cast<int16_t>(random() % 2);
    // Bit 0 of the round is the background and bit 1 is reverse video, so each group of four
    // rounds meets all four combinations. Round 6 has a white background with reverse video on.
    options.blackBackground = static_cast<int16_t>(round & 1);
    options.reverseVideo = static_cast<int16_t>((round >> 1) & 1);
    PalmtopImage image{};
    const icons::Check check = icons::ConvertWindowsIcon(bytes, options, image);
    ASSERT_TRUE(check.ok()) << icon << ": " << check.message;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 44; ++x)
        ASSERT_EQ(icons::PalmtopPixel(image, x, y), RuleBlack(indices, options, x, y))
            << icon.filename() << " round " << round << " pixel (" << x << ", " << y << ")";
  }
}

// Looks up icotool before each test. A skip in SetUp keeps the test body from running, which is
// why the bodies may dereference icotool_ without testing it. Each test gets its own fixture
// object and so its own work_ directory.
class ForeignIconsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    icotool_ = FindTool("icotool");
    if (!icotool_) GTEST_SKIP() << "icotool (icoutils) is not installed";
  }
  std::optional<std::string> icotool_;
  e2e::TempDir work_;
};

TEST_F(ForeignIconsTest, IcotoolIconsConvertAsTheirColoursSay) {
  const fs::path png = work_ / "source.png";
  WritePng(png, SourcePicture());
  const fs::path icon = work_ / "ICOTOOL.ICO";
  const e2e::RunResult made =
      e2e::Run({*icotool_, "-c", "-b", "4", "-o", icon.string(), png.string()});
  ASSERT_EQ(made.status, 0) << made.err;
  // The fixed form is 6 + 16 bytes of directory, a 40-byte header, 64 of colour table, 512 of
  // pixels and 128 of mask: 766. Another size would mean the tool wrote something else.
  ASSERT_EQ(fs::file_size(icon), icons::WindowsIconSize) << "icotool -b 4 of one 32 x 32 picture";
  std::string why;
  const auto indices = IndependentIndices(*icotool_, icon, work_.path(), why);
  ASSERT_TRUE(indices) << why;
  ExpectAgreement(icon, *indices);
}

TEST_F(ForeignIconsTest, PpmtowiniconIconsConvertAsTheirColoursSay) {
  const auto ppmtowinicon = FindTool("ppmtowinicon");
  if (!ppmtowinicon) GTEST_SKIP() << "ppmtowinicon (netpbm) is not installed";
  const Rgba source = SourcePicture();
  // One whitespace byte ends each netpbm header and raw samples follow at once, so nothing may be
  // added after the newline.
  std::string ppm = "P6 32 32 255\n", pgm = "P5 32 32 255\n";
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      for (int c = 0; c < 3; ++c) ppm += static_cast<char>(source.r(x, y, c));
      pgm += static_cast<char>(source.r(x, y, 3) ? 255 : 0);  // black: transparent
    }
  e2e::WriteFile(work_ / "source.ppm", ppm);
  e2e::WriteFile(work_ / "mask.pgm", pgm);
  const fs::path icon = work_ / "NETPBM.ICO";
  const e2e::RunResult made =
      e2e::Run({*ppmtowinicon, "-andpgms", "-output=" + icon.string(),
                (work_ / "source.ppm").string(), (work_ / "mask.pgm").string()});
  ASSERT_EQ(made.status, 0) << made.err;
  // Unlike icotool's file above, another size is a skip here: the converter is tested on the fixed
  // form, not on this tool's choice of format.
  if (fs::file_size(icon) != icons::WindowsIconSize)
    GTEST_SKIP() << "ppmtowinicon made " << fs::file_size(icon) << " bytes, not the 766-byte form";
  std::string why;
  const auto indices = IndependentIndices(*icotool_, icon, work_.path(), why);
  ASSERT_TRUE(indices) << why;
  // The mask went in as the tool was told: the independent reading must see
  // the same transparent pixels.
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x)
      ASSERT_EQ((*indices)[static_cast<std::size_t>(y * 32 + x)] < 0, source.r(x, y, 3) == 0)
          << "(" << x << ", " << y << ")";
  ExpectAgreement(icon, *indices);
}

// Runs the check the other way: MakeWindowsIcon encodes random pixels, and icotool must list the
// file as a 32 x 32 icon of 16 colours and decode the same pixels.
TEST_F(ForeignIconsTest, IconsWeMakeDecodeToTheirOwnPixels) {
  std::mt19937 random(31);
  icons::WindowsPixels pixels;
  for (std::size_t y = 0; y < 32; ++y)
    for (std::size_t x = 0; x < 32; ++x) {
      pixels.transparent[y][x] = random() % 5 == 0;
      // Transparent pixels are given colour 0, and the comparison below expects -1 for them
      // whatever colour lies underneath.
      pixels.colour[y][x] = pixels.transparent[y][x] ? 0 : static_cast<uint8_t>(random() % 16);
    }
  const auto file = icons::MakeWindowsIcon(pixels);
  const fs::path icon = work_ / "OURS.ICO";
  e2e::WriteFile(icon, std::string(file.begin(), file.end()));
  const e2e::RunResult listed = e2e::Run({*icotool_, "-l", icon.string()});
  ASSERT_EQ(listed.status, 0) << listed.err;
  EXPECT_NE(listed.out.find("--width=32 --height=32 --bit-depth=4 --palette-size=16"),
            std::string::npos)
      << listed.out;
  std::string why;
  const auto indices = IndependentIndices(*icotool_, icon, work_.path(), why);
  ASSERT_TRUE(indices) << why;
  for (std::size_t y = 0; y < 32; ++y)
    for (std::size_t x = 0; x < 32; ++x)
      ASSERT_EQ((*indices)[y * 32 + x], pixels.transparent[y][x] ? -1 : pixels.colour[y][x])
          << "(" << x << ", " << y << ")";
}

// The same reading end to end: LOOKSEE opens each tool's icon, converts it
// under the initial options and under Reverse video, and writes files whose
// pixels are the independent reading's.
TEST_F(ForeignIconsTest, LookseeConvertsToolIconsAsTheirColoursSay) {
  if (!fs::exists(e2e::Bin("looksee"))) GTEST_SKIP() << "looksee is not built in this tree";
  // This directory stands for the palmtop's drive C, so files placed here by the host are those
  // the program sees under C:\.
  const fs::path c = work_ / "C";
  fs::create_directories(c / "BIN");
  fs::create_directories(c / "ICO");
  fs::copy_file(e2e::Bin("looksee"), c / "BIN" / "LOOKSEE.EXE");
  const fs::path png = work_ / "source.png";
  WritePng(png, SourcePicture());
  const fs::path icon = c / "ICO" / "TOOL.ICO";
  ASSERT_EQ(e2e::Run({*icotool_, "-c", "-b", "4", "-o", icon.string(), png.string()}).status, 0);
  ASSERT_EQ(fs::file_size(icon), icons::WindowsIconSize) << "icotool -b 4 of one 32 x 32 picture";
  std::string why;
  const auto indices = IndependentIndices(*icotool_, icon, work_.path(), why);
  ASSERT_TRUE(indices) << why;

  // F8 proposes C:\ICO\TOOL.ICN; the second file gets its own name.
  std::string reverse = "F9 ";
  // Focus starts on field 1, so seventeen TABs lead to field 18. SPACE ticks it, and the second
  // file is then expected to match reverseVideo = 1.
  for (int k = 0; k < 17; ++k) reverse += "TAB ";
  reverse += "SPACE F10 ";
  // The first save must come before the options change, so that TOOL.ICN holds the initial
  // options. For the second save, eight BKSP erase the eight characters of TOOL.ICN and leave the
  // directory in place for REV.ICN.
  const std::string keys = "SPACE F2 \"TOOL.ICO\" ENTER F8 ENTER SPACE " + reverse +
                           "F8 BKSP BKSP BKSP BKSP BKSP BKSP BKSP BKSP \"REV.ICN\" ENTER SPACE F10";
  const e2e::RunResult run =
      e2e::RunPalmtop({"--headless", "--clock", "2026-12-23T10:00:00", "--drive", "C=" + c.string(),
                       "--keys", keys, "C:\\BIN\\LOOKSEE.EXE", "C:\\ICO"});
  ASSERT_EQ(run.status, 0) << run.err;
  ConversionOptions initial, reversed;
  reversed.reverseVideo = 1;
  // Both saved files are checked against the one independent reading, and the options alone
  // differ.
  for (const auto& [name, options] :
       {std::pair{"TOOL.ICN", initial}, std::pair{"REV.ICN", reversed}}) {
    const std::string bytes = e2e::ReadFile(c / "ICO" / name);
    ASSERT_EQ(bytes.size(), icons::PalmtopIconSize) << name;
    const std::vector<uint8_t> data(bytes.begin(), bytes.end());
    PalmtopImage image{};
    ASSERT_TRUE(icons::ReadPalmtopIcon(data, image).ok()) << name;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 44; ++x)
        ASSERT_EQ(icons::PalmtopPixel(image, x, y), RuleBlack(*indices, options, x, y))
            << name << " pixel (" << x << ", " << y << ")";
  }
}

}  // namespace

namespace {

// A red disc on white, 32 x 32, opaque: what a user draws and hands to
// icotool, which stores white and red at positions of its own choosing.
Rgba RedDisc() {
  Rgba image;
  image.pixels.resize(32 * 32 * 4);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const std::size_t at = static_cast<std::size_t>((y * 32 + x) * 4);
      // A disc of radius 10 about (16, 15), edge included: (26, 15) gives 100 and belongs to it,
      // (27, 15) gives 121 and does not.
      const bool disc = (x - 16) * (x - 16) + (y - 15) * (y - 15) <= 100;
      // Red is full in both disc and background, so green and blue alone tell them apart.
      image.pixels[at] = 255;
      image.pixels[at + 1] = disc ? 0 : 255;
      image.pixels[at + 2] = disc ? 0 : 255;
      image.pixels[at + 3] = 255;
    }
  // Three more colours in the corner: a table of more than white and red.
  for (const auto& [x, r, g, b] : {std::array<int, 4>{0, 0, 0, 0}, std::array<int, 4>{1, 0, 0, 255},
                                   std::array<int, 4>{2, 0, 128, 0}}) {
    // The row is 0, so the offset is just x * 4. Alpha keeps the 255 set above, and the three
    // pixels lie clear of the disc.
    const auto at = static_cast<std::size_t>(x * 4);
    image.pixels[at] = static_cast<uint8_t>(r);
    image.pixels[at + 1] = static_cast<uint8_t>(g);
    image.pixels[at + 2] = static_cast<uint8_t>(b);
  }
  return image;
}

TEST_F(ForeignIconsTest, ARedDiscTurnsToInkWithOnlyRedTickedInLookseeAndIco2icn) {
  if (!fs::exists(e2e::Bin("looksee")) || !fs::exists(e2e::Bin("ico2icn")))
    GTEST_SKIP() << "looksee or ico2icn is not built in this tree";
  const fs::path c = work_ / "C";
  fs::create_directories(c / "BIN");
  fs::create_directories(c / "ICO");
  fs::copy_file(e2e::Bin("looksee"), c / "BIN" / "LOOKSEE.EXE");
  const fs::path png = work_ / "disc.png";
  WritePng(png, RedDisc());
  const fs::path icon = c / "ICO" / "DISC.ICO";
  ASSERT_EQ(e2e::Run({*icotool_, "-c", "-b", "4", "-o", icon.string(), png.string()}).status, 0);
  ASSERT_EQ(fs::file_size(icon), icons::WindowsIconSize) << "icotool -b 4 of one 32 x 32 picture";
  std::string bytes = e2e::ReadFile(icon);
  // Goes through uint8_t because plain char may be signed, and a stored 255 would then compare as
  // -1. The capture is by reference, so later calls see the bytes as edited.
  const auto stored = [&](std::size_t at) { return static_cast<uint8_t>(bytes[at]); };
  bool standardTable = true;
  // The table starts at byte 62, after 22 bytes of directory and a 40-byte header. Its entries are
  // blue, green, red and a spare byte, so red of entry 1 is at 62 + 4 + 2 = 68.
  for (std::size_t k = 0; k < 16; ++k)
    standardTable = standardTable && stored(62 + 4 * k + 2) == icons::StandardPalette[k].red &&
                    stored(62 + 4 * k + 1) == icons::StandardPalette[k].green &&
                    stored(62 + 4 * k) == icons::StandardPalette[k].blue;
  if (standardTable) {
    // This icotool kept the standard order: turn the table by one place,
    // and every pixel's index with it, so that the case still shows a
    // table of the file's own order.
    const std::string table = bytes.substr(62, 64);
    // Reads from the copy, because writing in place would overwrite entries not yet moved. Entry
    // 15 wraps round to place 0.
    for (std::size_t k = 0; k < 16; ++k)
      bytes.replace(62 + 4 * ((k + 1) % 16), 4, table.substr(4 * k, 4));
    // A byte holds two pixels, four bits apiece, and each half goes up by one modulo 16 to follow
    // its colour: 0x3F becomes 0x40. Table and pixels must turn together or the picture would
    // change. The mask is left as it is.
    for (std::size_t at = icons::WindowsBitmapOffset; at < icons::WindowsMaskOffset; ++at) {
      const auto pair = stored(at);
      bytes[at] = static_cast<char>((((pair >> 4) + 1) % 16) << 4 | ((pair & 15) + 1) % 16);
    }
    e2e::WriteFile(icon, bytes);
  }

  // Colours: untick Black (field 1), tick Red (field 10), OK; F8 writes DISC.ICN.
  const std::string keys =
      "SPACE F2 \"DISC.ICO\" ENTER F9 SPACE TAB TAB TAB TAB TAB TAB TAB TAB TAB SPACE F10 "
      "F8 ENTER SPACE F10";
  const e2e::RunResult run =
      e2e::RunPalmtop({"--headless", "--clock", "2026-12-23T10:00:00", "--drive", "C=" + c.string(),
                       "--keys", keys, "C:\\BIN\\LOOKSEE.EXE", "C:\\ICO"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string looksee = e2e::ReadFile(c / "ICO" / "DISC.ICN");
  ASSERT_EQ(looksee.size(), icons::PalmtopIconSize);
  const std::vector<uint8_t> data(looksee.begin(), looksee.end());
  PalmtopImage image{};
  ASSERT_TRUE(icons::ReadPalmtopIcon(data, image).ok());
  const Rgba disc = RedDisc();
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 44; ++x) {
      // Black is expected just where the drawn picture is pure red. White, the three corner
      // colours and both margins must stay clear.
      const bool inside = x >= 6 && x < 38 && disc.r(x - 6, y, 0) == 255 &&
                          disc.r(x - 6, y, 1) == 0 && disc.r(x - 6, y, 2) == 0;
      ASSERT_EQ(icons::PalmtopPixel(image, x, y), inside) << "pixel (" << x << ", " << y << ")";
    }

  const fs::path out = work_ / "out";
  fs::create_directories(out);
  // With Red as the one colour named, the batch tool must reach the same options that the key
  // strokes set in LOOKSEE. Its output goes to a directory of its own, apart from LOOKSEE's
  // DISC.ICN.
  const e2e::RunResult batch =
      e2e::Run({e2e::Bin("ico2icn"), "--colours", "Red", icon.string(), "-o", out.string()});
  ASSERT_EQ(batch.status, 0) << batch.err;
  // The comparison covers whole files, so header bytes must agree as well as pixels.
  EXPECT_EQ(e2e::ReadFile(out / "DISC.ICN"), looksee);
}

}  // namespace
