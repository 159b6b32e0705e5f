// Icon and cursor files of every kind today's tools make, read by the icon
// layer and checked against an independent reading: icotool -l for the
// listing, icotool -x to PNG read by libpng for every image's pixels, and the
// same threshold applied to that reading for the ink. Made in the test;
// skipped where icotool or ImageMagick is missing.

#include "icons/icon_file.h"

#include <gtest/gtest.h>

#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "icons/ink.h"
#include "icons/windows_icon.h"
#include "support/e2e.h"
#include "support/tools.h"
#include "support/written_icon.h"

namespace {

namespace fs = std::filesystem;
using icons::IconFile;
using icons::RgbaImage;
using icons::RgbaPixel;

// A picture of `side` pixels in `colours` distinct colours, with a
// transparent corner; `alphas` gives the corner graded alpha instead of 0.
// icotool counts the transparent pixels as one more colour: 15 colours make
// a 16-colour icon.
RgbaImage Source(int32_t side, int colours, bool alphas, uint32_t seed) {
  // The same seed gives the same picture on any platform, since the standard fixes the output of
  // mt19937.
  std::mt19937 random(seed);
  std::vector<RgbaPixel> palette;
  if (colours == 2) {
    // The 1-bit row needs exactly black and white; random colours would not be certain to give
    // that pair.
    palette = {{0, 0, 0, 255}, {255, 255, 255, 255}};
  } else {
    // The braces matter: inside a braced list the calls to random() run from left to right, so
    // red, green and blue take their values in a fixed order.
    for (int k = 0; k < colours; ++k)
      palette.push_back({static_cast<uint8_t>(random()), static_cast<uint8_t>(random()),
                         static_cast<uint8_t>(random()), 255});
  }
  RgbaImage image = icons::MakeRgbaImage(side, side);
  for (int32_t y = 0; y < side; ++y)
    for (int32_t x = 0; x < side; ++x) {
      // Mixes a column band, a row step and a product, so that neighbours differ and rows do not
      // simply repeat. With side 32 and 15 colours, pixel (10, 3) gives 2 + 9 + 30 = 41, and 41 %
      // 15 is entry 11.
      RgbaPixel pixel =
          palette[static_cast<std::size_t>(x * 7 / side + y * 3 + x * y) % palette.size()];
      // The corner is the triangle x + y < side / 2. With graded alpha and side 32, x + y = 8
      // gives 8 * 510 / 32 = 127 and the last step, 15, gives 239, so values on both sides of 128
      // occur. The colour stays in place under alpha 0.
      if (x + y < side / 2) pixel.alpha = static_cast<uint8_t>(alphas ? (x + y) * 510 / side : 0);
      image.At(x, y) = pixel;
    }
  return image;
}

// One line of icotool's listing. A key the line does not carry stays 0, as the hotspot does for an
// icon.
struct Listed {
  int index = 0, width = 0, height = 0, depth = 0, palette = 0, hotspotX = 0, hotspotY = 0;
  bool cursor = false;
};

// Turns icotool -l into one record per output line, in file order. The exit status is not looked
// at here; the callers' comparison of counts shows a listing that came back short or empty.
std::vector<Listed> IcotoolList(const std::string& icotool, const fs::path& file) {
  const e2e::RunResult run = e2e::Run({icotool, "-l", file.string()});
  std::vector<Listed> list;
  std::istringstream lines(run.out);
  std::string line;
  // Finds "--key=digits" anywhere in the line, so the order of icotool's options does not matter.
  // A missing key gives 0.
  const auto number = [](const std::string& text, const std::string& key) {
    std::smatch match;
    return std::regex_search(text, match, std::regex("--" + key + "=(\\d+)")) ? std::stoi(match[1])
                                                                              : 0;
  };
  while (std::getline(lines, line)) {
    Listed entry;
    // rfind with position 0 tests the start of the line alone, so this is a prefix test.
    entry.cursor = line.rfind("--cursor", 0) == 0;
    entry.index = number(line, "index");
    entry.width = number(line, "width");
    entry.height = number(line, "height");
    entry.depth = number(line, "bit-depth");
    entry.palette = number(line, "palette-size");
    entry.hotspotX = number(line, "hotspot-x");
    entry.hotspotY = number(line, "hotspot-y");
    list.push_back(entry);
  }
  return list;
}

// One way of making a file: a tool, its options, and the pictures it is given.
// Where the options fix the format and depth of every image (icotool's -b and
// -r), the table says them; ImageMagick chooses them itself, differently from
// one version to the next, so its rows leave them to the file's own bytes.
struct Kind {
  const char* name;
  bool imageMagick;                  // convert, else icotool -c
  std::vector<std::string> options;  // before the inputs
  std::vector<int32_t> sides;        // one source picture each
  // Passed to Source, where 2 means plain black and white and other values mean that many random
  // colours.
  int colours;
  bool alphas;
  // Need not equal the number of sides: auto-resize makes four images out of one 256-pixel source.
  std::size_t images;            // the file's images
  // Either empty, which switches the check off, or one value per image: the listing test indexes
  // this and depths by image without a further test.
  std::vector<int16_t> formats;  // expected per image, in file order, where fixed
  std::vector<int16_t> depths;   // the same
};

// googletest finds this by argument type and prints the row's name in its messages instead of a
// dump of the struct's bytes.
void PrintTo(const Kind& kind, std::ostream* out) {
  *out << kind.name;
}

// Runs every row of the table through Make, which builds the file, and Independent, which reads an
// image back without the icon layer. convert_ is looked up for ImageMagick rows alone, so the
// second reading in Independent is open to those rows and not to icotool's.
class IconKindTest : public ::testing::TestWithParam<Kind> {
 protected:
  void SetUp() override {
    icotool_ = icontest::FindTool("icotool");
    if (!icotool_) GTEST_SKIP() << "icotool (icoutils) is not installed";
    if (GetParam().imageMagick) {
      convert_ = icontest::FindConvert();
      if (!convert_) GTEST_SKIP() << "ImageMagick's convert is not installed";
    }
  }
  fs::path Make() {
    const Kind& kind = GetParam();
    // The file extension follows from the row's options, so a cursor row needs no field of its
    // own.
    const bool cursor =
        std::find(kind.options.begin(), kind.options.end(), "--cursor") != kind.options.end();
    const fs::path file = work_ / (cursor ? "made.cur" : "made.ico");
    std::vector<std::string> argv;
    // The two tools order their arguments differently: icotool takes the output up front through
    // -o, while convert wants it last, after the inputs.
    if (kind.imageMagick) {
      argv = {*convert_};
    } else {
      argv = {*icotool_, "-c", "-o", file.string()};
    }
    argv.insert(argv.end(), kind.options.begin(), kind.options.end());
    // The seed goes up with each source, so images of different sides also have different colours,
    // and reading the wrong entry shows in the pixels.
    uint32_t seed = 1;
    for (const int32_t side : kind.sides) {
      const fs::path png = work_ / ("source" + std::to_string(side) + ".png");
      icontest::WriteRgbaPng(png, Source(side, kind.colours, kind.alphas, seed++));
      argv.push_back(png.string());
    }
    if (kind.imageMagick) argv.push_back(file.string());
    const e2e::RunResult run = e2e::Run(argv);
    // An EXPECT, because the ASSERT macros return without a value and cannot be used in a function
    // that returns a path.
    EXPECT_EQ(run.status, 0) << run.err;
    return file;
  }
  // The independent reading of one image: icotool's extraction, or where
  // icotool refuses it (it takes the DIB entries that follow a PNG entry for
  // damaged, as in ImageMagick's multi-size icons), ImageMagick's own
  // reading of the file it wrote.
  std::optional<RgbaImage> Independent(const fs::path& file, int16_t index) {
    const fs::path extracted = work_ / ("extracted" + std::to_string(index) + ".png");
    const e2e::RunResult run = e2e::Run(
        {*icotool_, "-x", "-i", std::to_string(index), "-o", extracted.string(), file.string()});
    if (run.status == 0) return icontest::ReadRgbaPng(extracted);
    // Without convert there is no second opinion; the empty result makes the caller's ASSERT_TRUE
    // fail with the entry's number.
    if (!convert_) return std::nullopt;
    // Entries are numbered from 1, as icotool does, while ConvertReading is given a number from 0:
    // entry 3 is asked for as 2.
    return icontest::ConvertReading(*convert_, file, index - 1);
  }
  std::optional<std::string> icotool_, convert_;
  e2e::TempDir work_;
};

// Compares three accounts of the same file: the icon layer's entries, icotool's listing and the
// raw bytes as written::Images reads them. Rows with fixed formats and depths are then also held
// to the table.
TEST_P(IconKindTest, ListsAsIcotoolDoes) {
  const fs::path file = Make();
  const std::vector<uint8_t> bytes = icontest::ReadBytes(file);
  IconFile icon;
  const icons::Verdict verdict = icons::ReadIconFile(bytes, icon);
  ASSERT_TRUE(verdict.ok()) << verdict.message;
  const std::vector<Listed> listed = IcotoolList(*icotool_, file);
  const std::vector<written::Image> stored = written::Images(bytes);
  const Kind& kind = GetParam();
  // The counts are asserted before the loop, since it uses one index for all the lists and would
  // run past the end of a shorter one.
  ASSERT_EQ(icon.entries.size(), listed.size());
  ASSERT_EQ(icon.entries.size(), stored.size());
  ASSERT_EQ(icon.entries.size(), kind.images);
  for (std::size_t k = 0; k < listed.size(); ++k) {
    const icons::IconEntry& ours = icon.entries[k];
    const Listed& theirs = listed[k];
    EXPECT_EQ(icon.kind == icons::KindCursor, theirs.cursor);
    EXPECT_EQ(ours.index, theirs.index);
    EXPECT_EQ(ours.width, theirs.width) << "entry " << ours.index;
    EXPECT_EQ(ours.height, theirs.height) << "entry " << ours.index;
    EXPECT_EQ(ours.depth, theirs.depth) << "entry " << ours.index;
    EXPECT_EQ(ours.palette, theirs.palette) << "entry " << ours.index;
    EXPECT_EQ(ours.hotspotX, theirs.hotspotX) << "entry " << ours.index;
    EXPECT_EQ(ours.hotspotY, theirs.hotspotY) << "entry " << ours.index;
    // icotool's record has no field for the format here, so whether an image is a PNG or a DIB is
    // checked against the stored bytes.
    EXPECT_EQ(ours.format, stored[k].png ? icons::FormatPng : icons::FormatDib)
        << "entry " << ours.index;
    EXPECT_EQ(ours.depth, stored[k].depth) << "entry " << ours.index;
    if (kind.formats.empty()) continue;
    EXPECT_EQ(ours.format, kind.formats[k]) << "entry " << ours.index;
    EXPECT_EQ(ours.depth, kind.depths[k]) << "entry " << ours.index;
  }
}

TEST_P(IconKindTest, EveryImageReadsAsIcotoolExtractsIt) {
  const fs::path file = Make();
  const std::vector<uint8_t> bytes = icontest::ReadBytes(file);
  IconFile icon;
  ASSERT_TRUE(icons::ReadIconFile(bytes, icon).ok());
  // Goes through every entry, not just the one the default choice would take, so each size in a
  // multi-image file is decoded.
  for (const icons::IconEntry& entry : icon.entries) {
    const auto theirs = Independent(file, entry.index);
    ASSERT_TRUE(theirs) << "no independent reading of entry " << entry.index;
    RgbaImage ours;
    const icons::Verdict verdict = icons::ReadIconImage(bytes, entry, ours);
    ASSERT_TRUE(verdict.ok()) << verdict.message;
    ASSERT_EQ(ours.width, theirs->width);
    ASSERT_EQ(ours.height, theirs->height);
    for (int32_t y = 0; y < ours.height; ++y)
      for (int32_t x = 0; x < ours.width; ++x) {
        const RgbaPixel &a = ours.At(x, y), &b = theirs->At(x, y);
        ASSERT_EQ(a.alpha, b.alpha) << "entry " << entry.index << " (" << x << ", " << y << ")";
        // Alpha must agree exactly, but under alpha 0 no colour is visible and two readers may
        // keep different values there, so colour is compared for visible pixels alone.
        if (a.alpha == 0) continue;
        ASSERT_EQ(a.red, b.red) << "entry " << entry.index << " (" << x << ", " << y << ")";
        ASSERT_EQ(a.green, b.green) << "entry " << entry.index << " (" << x << ", " << y << ")";
        ASSERT_EQ(a.blue, b.blue) << "entry " << entry.index << " (" << x << ", " << y << ")";
      }
  }
}

// The default choice, placed under a threshold, against the same threshold
// applied to icotool's extraction of that image: a 32 x 32 image needs no
// scaling, so every pixel is known from the independent reading alone.
TEST_P(IconKindTest, TheChosenImageInksAsItsIndependentReadingUnderThreshold) {
  const fs::path file = Make();
  const std::vector<uint8_t> bytes = icontest::ReadBytes(file);
  IconFile icon;
  ASSERT_TRUE(icons::ReadIconFile(bytes, icon).ok());
  std::size_t chosen = 0;
  // The empty choice is the default rule. ReadIconOrPicture below is given the same empty choice,
  // so it must settle on this same entry for the pixels to agree.
  ASSERT_TRUE(icons::ChooseIconImage(icon, {}, chosen).ok());
  const icons::IconEntry& entry = icon.entries[chosen];
  // Rows whose chosen image has another side, such as 13 or 256, stop here, because scaling would
  // mix pixels and the rule below would no longer hold for single ones.
  if (entry.width != 32 || entry.height != 32) GTEST_SKIP() << "no 32 x 32 image to compare";
  const auto theirs = Independent(file, entry.index);
  ASSERT_TRUE(theirs) << "no independent reading of entry " << entry.index;
  RgbaImage ours;
  ASSERT_TRUE(icons::ReadIconOrPicture(bytes, {}, ours).ok());
  // The levels include both ends: at 1 just luminance 0 counts as dark, and at 255 everything
  // short of full white does.
  for (const uint8_t level : {uint8_t{1}, uint8_t{90}, uint8_t{128}, uint8_t{200}, uint8_t{255}})
    for (const int16_t reverse : {int16_t{0}, int16_t{1}}) {
      icons::ConversionOptions options;
      options.reverseVideo = reverse;
      icons::PalmtopImage placed{};
      icons::PlaceImage(ours, {icons::InkThreshold, level}, options, placed);
      for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 44; ++x) {
          // Also the answer for a pixel of alpha below 128, which shows the background. The
          // default options have a white background, so reverse video alone makes it black.
          bool black = reverse != 0;  // background and margins
          if (x >= 6 && x < 38) {
            const RgbaPixel& p = theirs->At(x - 6, y);
            // Integer luminance with weights that add up to 1000; the 500 rounds to nearest. Pure
            // red gives (299 * 255 + 500) / 1000 = 76, dark at level 90, and white gives 255,
            // which is light at all five levels.
            const int luminance = (299 * p.red + 587 * p.green + 114 * p.blue + 500) / 1000;
            if (p.alpha >= 128) black = (luminance < level) != (reverse != 0);
          }
          ASSERT_EQ(icons::PalmtopPixel(placed, x, y), black)
              << "threshold " << int{level} << " reverse " << reverse << " (" << x << ", " << y
              << ")";
        }
    }
}

// Short names that keep the table below readable; the values go into the formats column of Kind.
constexpr int16_t Dib = icons::FormatDib;
constexpr int16_t Png = icons::FormatPng;

// Values stand in the order of Kind's fields. The name becomes part of the test's name, so it must
// be unique and hold letters, digits and underscores only. Rows of 15 colours reach 16 with the
// transparent corner, which still fits 4 bits. The ImageMagick rows leave formats and depths
// empty.
INSTANTIATE_TEST_SUITE_P(
    EveryTool, IconKindTest,
    ::testing::Values(
        Kind{"icotool_1bit", false, {"-b", "1"}, {32}, 2, false, 1, {Dib}, {1}},
        Kind{"icotool_4bit", false, {"-b", "4"}, {32}, 15, false, 1, {Dib}, {4}},
        Kind{"icotool_8bit", false, {"-b", "8"}, {32}, 200, false, 1, {Dib}, {8}},
        Kind{"icotool_24bit", false, {"-b", "24"}, {32}, 200, false, 1, {Dib}, {24}},
        Kind{"icotool_32bit_alpha", false, {"-b", "32"}, {32}, 200, true, 1, {Dib}, {32}},
        Kind{"icotool_png", false, {"-r"}, {32}, 200, true, 1, {Png}, {32}},
        Kind{"icotool_16_32_48",
             false,
             {"-b", "4"},
             {16, 32, 48},
             15,
             false,
             3,
             {Dib, Dib, Dib},
             {4, 4, 4}},
        Kind{"icotool_256", false, {"-b", "32"}, {256}, 200, true, 1, {Dib}, {32}},
        Kind{"icotool_256_png", false, {"-r"}, {256}, 200, true, 1, {Png}, {32}},
        Kind{"icotool_odd_width", false, {"-b", "4"}, {13}, 15, false, 1, {Dib}, {4}},
        Kind{"icotool_cursor",
             false,
             {"--cursor", "-b", "4", "-X", "3", "-Y", "5"},
             {32},
             15,
             false,
             1,
             {Dib},
             {4}},
        Kind{"convert_auto_resize_32",
             true,
             {"-define", "icon:auto-resize=32"},
             {64},
             200,
             true,
             1,
             {},
             {}},
        Kind{"convert_auto_resize_many",
             true,
             {"-define", "icon:auto-resize=256,48,32,16"},
             {256},
             200,
             true,
             4,
             {},
             {}}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace

namespace {

// An icon file of `count` entries, each the 32 x 32 16-colour image of the
// palmtop's form, laid out one after another as a writer would.
std::vector<uint8_t> TwoImageIcon(int count = 2) {
  // MakeWindowsIcon gives a complete one-image file: 6 bytes of header, a 16-byte directory
  // record, then the image. Cutting off the first 22 of its 766 bytes leaves 744 bytes of image to
  // repeat.
  const auto one = icons::MakeWindowsIcon(icons::WindowsPixels{});
  const std::vector<uint8_t> image(one.begin() + 22, one.end());
  const auto n = static_cast<std::size_t>(count);
  std::vector<uint8_t> bytes(6 + 16 * n);
  // Type 1 marks an icon. Numbers are stored low byte first, so the high byte stays 0. The count
  // below is written to its low byte alone, so count must not go above 255.
  bytes[2] = 1;
  bytes[4] = static_cast<uint8_t>(count);
  for (std::size_t k = 0; k < n; ++k) {
    // The record is copied whole and then gets a new offset, since the one it brings was right for
    // a single-image file.
    std::copy(one.begin() + 6, one.begin() + 22, bytes.begin() + static_cast<long>(6 + 16 * k));
    // Images follow the directory without gaps. For two entries the directory ends at 6 + 32 = 38,
    // so the first image is at 38 and the second at 38 + 744 = 782; the file is 1526 bytes long.
    const auto offset = static_cast<uint32_t>(6 + 16 * n + image.size() * k);
    for (std::size_t b = 0; b < 4; ++b)
      bytes[6 + 16 * k + 12 + b] = static_cast<uint8_t>(offset >> (8 * b));
  }
  for (std::size_t k = 0; k < n; ++k) bytes.insert(bytes.end(), image.begin(), image.end());
  return bytes;
}

// Writes four bytes, lowest first, as icon files store their numbers: 745 becomes E9 02 00 00. The
// caller must leave room for four bytes at that place.
void PutLong(std::vector<uint8_t>& bytes, std::size_t at, uint32_t value) {
  for (std::size_t b = 0; b < 4; ++b) bytes[at + b] = static_cast<uint8_t>(value >> (8 * b));
}

// One way of spoiling a sound file, with the exact message the reader must give. The damage is a
// plain function pointer, so the lambdas in the table may not capture anything.
struct Lie {
  const char* name;
  void (*damage)(std::vector<uint8_t>&);
  std::string message;
};

class IconLieTest : public ::testing::TestWithParam<Lie> {};

// Starts from a sound two-image file, applies one damage, and expects the same refusal from both
// ways in: ReadIconFile, and ReadIconOrPicture, which takes the raw bytes.
TEST_P(IconLieTest, IsRefusedWithWhatItFoundAndNothingIsRead) {
  std::vector<uint8_t> bytes = TwoImageIcon();
  GetParam().damage(bytes);
  IconFile icon;
  // A marker that differs from what a successful read would store, so that even a partial write to
  // the record before the refusal is noticed.
  icon.kind = 77;
  const icons::Verdict verdict = icons::ReadIconFile(bytes, icon);
  EXPECT_FALSE(verdict.ok());
  EXPECT_EQ(verdict.message, GetParam().message);
  EXPECT_EQ(icon.kind, 77) << "a refusal leaves the record as it was";
  RgbaImage image;
  EXPECT_EQ(icons::ReadIconOrPicture(bytes, {}, image).message, GetParam().message);
}

// Entry 2's record starts at byte 22, its size at 30 and its offset at 34;
// its image at 782.
INSTANTIATE_TEST_SUITE_P(
    Lies, IconLieTest,
    ::testing::Values(
        Lie{"offset_past_end", [](auto& b) { PutLong(b, 34, static_cast<uint32_t>(b.size())); },
            "icon entry 2 reaches past the end of the file"},
        Lie{"offset_wraps", [](auto& b) { PutLong(b, 34, 0xFFFFFFF0u); },
            "icon entry 2 reaches past the end of the file"},
        Lie{"size_past_end", [](auto& b) { PutLong(b, 30, 745); },
            "icon entry 2 reaches past the end of the file"},
        Lie{"size_wraps", [](auto& b) { PutLong(b, 30, 0xFFFFFFFFu); },
            "icon entry 2 reaches past the end of the file"},
        Lie{"size_short_of_the_mask", [](auto& b) { PutLong(b, 30, 700); },
            "icon entry 2 is too short for its image"},
        Lie{"size_short_of_the_header", [](auto& b) { PutLong(b, 30, 20); },
            "icon entry 2 is too short for its image"},
        Lie{"first_size_short", [](auto& b) { PutLong(b, 14, 100); },
            "icon entry 1 is too short for its image"},
        Lie{"truncated_file", [](auto& b) { b.resize(b.size() - 1); },
            "icon entry 2 reaches past the end of the file"},
        Lie{"count_past_directory",
            [](auto& b) {
              // Both count bytes are set, for 65535 entries. Their directory would need 6 + 16 *
              // 65535 = 1048566 bytes, and the file has 1526.
              b[4] = 0xFF;
              b[5] = 0xFF;
            },
            "icon file ends inside its directory"},
        Lie{"no_images", [](auto& b) { b[4] = 0; }, "icon file holds no images"},
        Lie{"two_bits", [](auto& b) { b[782 + 14] = 2; }, "icon entry 2 has 2 bits per pixel"},
        Lie{"rle", [](auto& b) { b[782 + 16] = 2; },
            "icon entry 2 uses compression 2, which is not read"},
        Lie{"odd_header_size", [](auto& b) { b[782] = 30; },
            "icon entry 2 has an unreadable bitmap header"},
        Lie{"huge_width", [](auto& b) { PutLong(b, 782 + 4, 0x7FFFFFFF); },
            "icon entry 2 is larger than the 16384 x 16384 pixels read"},
        Lie{"png_without_header",
            [](auto& b) {
              // The eight-byte PNG signature goes over the start of the second image's DIB header.
              // The image is now taken for a PNG, but what follows is still bitmap data and no
              // header chunk.
              const uint8_t png[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
              std::copy(std::begin(png), std::end(png), b.begin() + 782);
            },
            "icon entry 2 has an unreadable PNG header"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(IconFileTest, ADirectoryLyingAboutSizeOrDepthIsNotBelieved) {
  // The directory says 48 x 48 in 256 colours; the image says otherwise.
  std::vector<uint8_t> bytes = TwoImageIcon(1);
  // Bytes 6, 7 and 8 are width, height and colour count in the first directory record. The bitmap
  // header further on is untouched and still says 32 x 32 at 4 bits, which is what the entry must
  // report.
  bytes[6] = 48;
  bytes[7] = 48;
  bytes[8] = 0;
  IconFile icon;
  ASSERT_TRUE(icons::ReadIconFile(bytes, icon).ok());
  EXPECT_EQ(icon.entries[0].width, 32);
  EXPECT_EQ(icon.entries[0].height, 32);
  EXPECT_EQ(icon.entries[0].depth, 4);
  EXPECT_EQ(icon.entries[0].palette, 16);
}

TEST(IconFileTest, OtherKindsAreRefusedByName) {
  const std::vector<uint8_t> pbm = {'P', '4', ' ', '1', ' ', '1', '\n', 0};
  const std::vector<uint8_t> text = {'h', 'e', 'l', 'l', 'o'};
  // One input is a real picture format that is not read, the other no picture at all. The two
  // functions word their refusals differently, because ReadIconOrPicture also takes PNG and BMP.
  for (const auto& bytes : {pbm, text}) {
    RgbaImage image;
    EXPECT_EQ(icons::ReadIconOrPicture(bytes, {}, image).message,
              "not a Windows icon, cursor, PNG or BMP file");
    IconFile icon;
    EXPECT_EQ(icons::ReadIconFile(bytes, icon).message, "not a Windows icon or cursor file");
  }
}

// A made-up list of images and the entry the rule must take from it. In the choice column the
// first number asks for an index and the second for a side, with 0 for no wish. The message counts
// just for refusals.
struct Choice {
  const char* name;
  std::vector<std::array<int, 2>> images;  // side, depth
  icons::ImageChoice choice;
  int index;  // the entry chosen, from 1; 0: refused
  std::string message;
};

class IconChoiceTest : public ::testing::TestWithParam<Choice> {};

// The entries are built in memory without any file bytes, so this tests the choice by itself: it
// works from index, width, height and depth.
TEST_P(IconChoiceTest, TakesTheImageTheRuleNames) {
  IconFile icon;
  icon.kind = icons::KindIcon;
  for (const auto& [side, depth] : GetParam().images) {
    icons::IconEntry entry;
    entry.index = static_cast<int16_t>(icon.entries.size() + 1);
    entry.width = entry.height = side;
    entry.depth = static_cast<int16_t>(depth);
    icon.entries.push_back(entry);
  }
  // A marker beyond any row's list, so a success that leaves the result unset fails the
  // comparison.
  std::size_t chosen = 99;
  const icons::Verdict verdict = icons::ChooseIconImage(icon, GetParam().choice, chosen);
  if (GetParam().index == 0) {
    EXPECT_FALSE(verdict.ok());
    EXPECT_EQ(verdict.message, GetParam().message);
  } else {
    ASSERT_TRUE(verdict.ok()) << verdict.message;
    // The result is a position from 0, while the table counts from 1.
    EXPECT_EQ(chosen + 1, static_cast<std::size_t>(GetParam().index));
  }
}

// Together the rows spell out the default order: the side nearest 32, the larger on a tie, then 4
// bits, else the deepest, then the first. Sides 16 and 48 are both 16 away from 32, so 48 is
// taken. Asking for a side applies the same depth rule within it; an index or side the file lacks
// is refused.
INSTANTIATE_TEST_SUITE_P(
    Rule, IconChoiceTest,
    ::testing::Values(
        Choice{"the_32", {{16, 32}, {32, 32}, {48, 32}}, {}, 2, ""},
        Choice{"the_16_colour_32", {{32, 32}, {32, 4}, {32, 8}}, {}, 2, ""},
        Choice{"else_the_deepest_32", {{32, 8}, {32, 32}, {32, 1}, {48, 32}}, {}, 2, ""},
        Choice{"first_of_equals", {{32, 8}, {32, 8}}, {}, 1, ""},
        Choice{"nearest_size", {{16, 32}, {256, 32}, {48, 32}}, {}, 3, ""},
        Choice{"larger_on_a_tie", {{24, 32}, {40, 32}}, {}, 2, ""},
        Choice{"depth_among_the_nearest", {{48, 8}, {48, 4}, {48, 32}}, {}, 2, ""},
        Choice{"by_index", {{32, 4}, {48, 32}}, {2, 0}, 2, ""},
        Choice{"by_size", {{32, 4}, {48, 32}, {48, 8}}, {0, 48}, 2, ""},
        Choice{"by_size_16_colour", {{48, 32}, {48, 4}}, {0, 48}, 2, ""},
        Choice{"index_beyond",
               {{32, 4}, {48, 32}},
               {3, 0},
               0,
               "icon file has no image 3 (it holds 2)"},
        Choice{"index_negative", {{32, 4}}, {-1, 0}, 0, "icon file has no image -1 (it holds 1)"},
        Choice{"size_missing", {{32, 4}, {48, 32}}, {0, 64}, 0, "icon file has no 64 x 64 image"}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace

namespace {

// A PNG or BMP given to the host tools is the picture itself: the choice of
// an icon's image does not apply to it.
TEST(IconFileTest, APictureIsTakenWholeWhateverTheChoice) {
  e2e::TempDir work;
  // The picture is 5 x 3, neither square nor an icon size, so scaling or swapped sides would show.
  // One clear pixel in the last column and row checks that alpha survives.
  RgbaImage source = icons::MakeRgbaImage(5, 3, {10, 20, 30, 255});
  source.At(4, 2) = {0, 0, 0, 0};
  icontest::WriteRgbaPng(work / "p.png", source);
  const std::vector<uint8_t> bytes = icontest::ReadBytes(work / "p.png");
  // On an icon, the second and third choices would ask for image 3 and for side 48. The picture
  // has neither, yet each choice must succeed and return the same pixels.
  for (const icons::ImageChoice choice :
       {icons::ImageChoice{}, icons::ImageChoice{3, 0}, icons::ImageChoice{0, 48}}) {
    RgbaImage image;
    const icons::Verdict verdict = icons::ReadIconOrPicture(bytes, choice, image);
    ASSERT_TRUE(verdict.ok()) << verdict.message;
    EXPECT_EQ(image.pixels, source.pixels);
  }
}

}  // namespace
