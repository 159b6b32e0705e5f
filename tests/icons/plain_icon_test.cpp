// ico2icn converts the palmtop's own 766-byte form straight from its bits
// (IsPlainWindowsIcon, ConvertWindowsIcon) instead of decoding, placing and
// inking it as any other icon: both ways must give the same icon, for files
// that tools no one here wrote made, and for every file the shortcut takes.

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "icons/icon_file.h"
#include "icons/ink.h"
#include "icons/windows_icon.h"
#include "support/e2e.h"
#include "support/tools.h"

namespace {

namespace fs = std::filesystem;
using icons::ConversionOptions;
using icons::PalmtopImage;

// Every option set the colour rule distinguishes, and random colour choices.
std::vector<ConversionOptions> OptionSets() {
  std::vector<ConversionOptions> sets;
  std::mt19937 random(11);
  for (int round = 0; round < 12; ++round) {
    ConversionOptions options;
    if (round >= 4)
      for (auto& entry : options.colours) entry.selected = static_cast<int16_t>(random() % 2);
    options.blackBackground = static_cast<int16_t>(round & 1);
    options.reverseVideo = static_cast<int16_t>((round >> 1) & 1);
    sets.push_back(options);
  }
  return sets;
}

// The general way: the chosen image read, placed and inked by the colour rule.
PalmtopImage General(const std::vector<uint8_t>& bytes, const ConversionOptions& options) {
  icons::RgbaImage picture;
  const icons::Verdict verdict = icons::ReadIconOrPicture(bytes, {}, picture);
  EXPECT_TRUE(verdict.ok()) << verdict.message;
  PalmtopImage icon{};
  icons::PlaceImage(picture, {}, options, icon);
  return icons::WritePalmtopIcon(icon);
}

// For a file the shortcut takes: both ways agree under every option set.
void ExpectSameBothWays(const std::vector<uint8_t>& bytes, const std::string& what) {
  ASSERT_TRUE(icons::IsPlainWindowsIcon(bytes)) << what;
  for (const ConversionOptions& options : OptionSets()) {
    PalmtopImage straight{};
    ASSERT_TRUE(icons::ConvertWindowsIcon(bytes, options, straight).ok()) << what;
    ASSERT_EQ(icons::WritePalmtopIcon(straight), General(bytes, options))
        << what << " background " << options.blackBackground << " reverse " << options.reverseVideo;
  }
}

// A picture of `colours` colours of no palette in particular, some pixels
// fully transparent.
icons::RgbaImage Source(int colours, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<icons::RgbaPixel> palette;
  for (int k = 0; k < colours; ++k)
    palette.push_back({static_cast<uint8_t>(random()), static_cast<uint8_t>(random()),
                       static_cast<uint8_t>(random()), 255});
  icons::RgbaImage image = icons::MakeRgbaImage(32, 32);
  for (auto& pixel : image.pixels) {
    pixel = palette[random() % palette.size()];
    if (random() % 9 == 0) pixel = {0, 0, 0, 0};
  }
  return image;
}

icons::WindowsPixels Pattern(uint32_t seed) {
  std::mt19937 random(seed);
  icons::WindowsPixels pixels;
  for (auto& row : pixels.colour)
    for (auto& value : row) value = static_cast<uint8_t>(random() % 16);
  for (auto& row : pixels.transparent)
    for (auto&& see : row) see = random() % 5 == 0;
  return pixels;
}

std::vector<uint8_t> Bytes(const std::array<uint8_t, icons::WindowsIconSize>& file) {
  return {file.begin(), file.end()};
}

void Put(std::vector<uint8_t>& bytes, std::size_t at, uint32_t value, std::size_t width) {
  for (std::size_t b = 0; b < width; ++b) bytes[at + b] = static_cast<uint8_t>(value >> (8 * b));
}

TEST(PlainIconTest, ToolIconsOfThePalmtopsFormConvertAlikeBothWays) {
  const auto icotool = icontest::FindTool("icotool");
  const auto convert = icontest::FindConvert();
  if (!icotool && !convert) GTEST_SKIP() << "neither icotool nor ImageMagick is installed";
  e2e::TempDir work;
  int plain = 0;
  for (uint32_t seed = 1; seed <= 6; ++seed) {
    const fs::path png = work / ("source" + std::to_string(seed) + ".png");
    icontest::WriteRgbaPng(png, Source(seed % 2 == 0 ? 16 : 5, seed));
    std::vector<std::vector<std::string>> makers;
    const fs::path byIcotool = work / ("icotool" + std::to_string(seed) + ".ico");
    const fs::path byConvert = work / ("convert" + std::to_string(seed) + ".ico");
    if (icotool)
      makers.push_back({*icotool, "-c", "-b", "4", "-o", byIcotool.string(), png.string()});
    if (convert) makers.push_back({*convert, png.string(), "-colors", "16", byConvert.string()});
    for (const auto& argv : makers) {
      const e2e::RunResult run = e2e::Run(argv);
      ASSERT_EQ(run.status, 0) << argv[0] << ": " << run.err;
      const fs::path made = argv[0] == *convert ? byConvert : byIcotool;
      const std::vector<uint8_t> bytes = icontest::ReadBytes(made);
      if (!icons::IsPlainWindowsIcon(bytes)) continue;
      ++plain;
      ExpectSameBothWays(bytes, made.filename().string());
    }
  }
  if (plain == 0) GTEST_SKIP() << "no tool made the 766-byte form";
}

TEST(PlainIconTest, AnyColourTableConvertsAlikeBothWays) {
  std::mt19937 random(3);
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    std::vector<uint8_t> bytes = Bytes(icons::MakeWindowsIcon(Pattern(seed)));
    // Near standard colours, far from them, and exact ones.
    for (std::size_t at = 62; at < icons::WindowsBitmapOffset; ++at)
      if ((at - 62) % 4 != 3 && seed % 3 != 0)
        bytes[at] = seed % 3 == 1 ? static_cast<uint8_t>(random())
                                  : static_cast<uint8_t>(bytes[at] + random() % 9 - 4);
    ExpectSameBothWays(bytes, "table seed " + std::to_string(seed));
  }
}

// Fields the general reader does not consult may hold anything; the rest
// must be as the palmtop's form has them, or the file goes the general way.
struct Change {
  const char* name;
  std::size_t at;
  uint32_t value;
  std::size_t width;
  bool plain;
};

class PlainIconChangeTest : public ::testing::TestWithParam<Change> {};

void PrintTo(const Change& change, std::ostream* out) {
  *out << change.name;
}

TEST_P(PlainIconChangeTest, TheShortcutTakesOnlyWhatConvertsAlike) {
  const Change& change = GetParam();
  std::vector<uint8_t> bytes = Bytes(icons::MakeWindowsIcon(Pattern(7)));
  Put(bytes, change.at, change.value, change.width);
  if (change.plain)
    ExpectSameBothWays(bytes, change.name);
  else
    EXPECT_FALSE(icons::IsPlainWindowsIcon(bytes));
}

INSTANTIATE_TEST_SUITE_P(
    Fields, PlainIconChangeTest,
    ::testing::Values(
        Change{"entry_colour_count", 8, 0, 1, true}, Change{"entry_planes", 10, 0, 2, true},
        Change{"entry_bit_count", 12, 0, 2, true}, Change{"info_planes", 34, 0, 2, true},
        Change{"info_size_image", 42, 0, 4, true}, Change{"info_clr_used_0", 54, 0, 4, true},
        Change{"info_clr_important", 58, 5, 4, true}, Change{"count_2", 4, 2, 2, false},
        Change{"cursor", 2, 2, 2, false}, Change{"entry_width_0", 6, 0, 1, false},
        Change{"entry_bytes", 14, 700, 4, false}, Change{"entry_offset", 18, 24, 4, false},
        Change{"info_size_52", 22, 52, 4, false}, Change{"info_width", 26, 16, 4, false},
        Change{"info_height_top_down", 30, static_cast<uint32_t>(-64), 4, false},
        Change{"info_bits_8", 36, 8, 2, false}, Change{"info_compression", 38, 2, 4, false},
        Change{"info_clr_used_2", 54, 2, 4, false}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
