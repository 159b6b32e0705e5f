// ico2icn on the icons and pictures today's tools make: each kind, made here
// by icotool and ImageMagick, converts to the ink an independent reading
// gives (icotool -x or ImageMagick to PNG, read with libpng, under the same
// threshold), and --list says what icotool -l says.

#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "icons/palmtop_icon.h"
#include "support/e2e.h"
#include "support/written_icon.h"

namespace {

namespace fs = std::filesystem;

// The real ImageMagick, not whatever a PATH puts first.
const std::string Convert = "/usr/bin/convert";

bool HaveTools() {
  return fs::exists(Convert) &&
         e2e::Run({"/bin/sh", "-c", "command -v icotool >/dev/null"}).status == 0;
}

// The scripts' AT SIDE FILE prints the index of FILE's SIDE x SIDE image as
// icotool -l lists it: ImageMagick's order of the images is its own.
e2e::RunResult Shell(const std::string& script, const fs::path& dir) {
  const std::string at =
      "AT() { icotool -l \"$2\" | sed -n \"s/.*--index=\\([0-9]*\\) --width=$1 .*/\\1/p\"; }; ";
  return e2e::Run({"/bin/sh", "-c", at + "cd \"$0\" && " + script, dir.string()});
}

struct Rgba {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;  // 4 bytes each
};

Rgba ReadRgba(const fs::path& path) {
  Rgba out;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return out;
  image.format = PNG_FORMAT_RGBA;
  out.pixels.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr)) return {};
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  return out;
}

// The 32 x 32 ink the reference picture should give between the palmtop
// icon's 6-pixel margins: each target pixel the alpha-weighted mean of the
// source block it covers (the pictures here are made of whole blocks, so the
// mean is exact), transparent below half alpha, black below `threshold`.
std::vector<bool> ReferenceInk(const Rgba& picture, int threshold) {
  std::vector<bool> ink(32 * 32, false);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const int x0 = x * picture.width / 32, x1 = std::max(x0 + 1, (x + 1) * picture.width / 32);
      const int y0 = y * picture.height / 32, y1 = std::max(y0 + 1, (y + 1) * picture.height / 32);
      double r = 0, g = 0, b = 0, a = 0;
      for (int j = y0; j < y1; ++j)
        for (int i = x0; i < x1; ++i) {
          const uint8_t* p = &picture.pixels[static_cast<std::size_t>((j * picture.width + i) * 4)];
          r += p[0] * p[3];
          g += p[1] * p[3];
          b += p[2] * p[3];
          a += p[3];
        }
      const double count = (x1 - x0) * (y1 - y0);
      if (a / count < 128) continue;
      const double luminance = (299 * r / a + 587 * g / a + 114 * b / a) / 1000;
      ink[static_cast<std::size_t>(y * 32 + x)] = std::lround(luminance) < threshold;
    }
  return ink;
}

// The first place where the palmtop icon differs from the reference, or "".
std::string Differs(const std::string& icn, const std::vector<bool>& ink) {
  icons::PalmtopImage image = icons::BlankPalmtopImage();
  if (!icons::ReadPalmtopIcon(std::vector<uint8_t>(icn.begin(), icn.end()), image).ok())
    return "not a palmtop icon";
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 44; ++x) {
      const bool want = x >= 6 && x < 38 && ink[static_cast<std::size_t>(y * 32 + x - 6)];
      if (icons::PalmtopPixel(image, x, y) != want)
        return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ")";
    }
  return "";
}

class KindsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveTools()) GTEST_SKIP() << "icotool or /usr/bin/convert is not installed";
    // A gradient under a red disc with a transparent corner, in 8-pixel
    // blocks at 256 pixels, so that every scaled size is made of whole blocks.
    const std::string c = "\"" + Convert + "\"";
    const e2e::RunResult made = Shell(
        c +
            " -size 32x32 gradient:white-black -fill red -draw 'circle 16,16 16,7'"
            " -alpha set -region 7x7+0+0 -alpha transparent +region -depth 8 PNG32:src32.png &&" +
            c + " src32.png -sample 16x16 PNG32:src16.png &&" +  //
            c + " src32.png -sample 48x48 PNG32:src48.png &&" +  //
            c + " src32.png -sample 256x256 PNG32:src256.png &&" + c +
            " src32.png -colors 16 PNG8:pal16.png && " + c + " src32.png -colors 2 PNG8:pal2.png",
        dir_.path());
    ASSERT_EQ(made.status, 0) << made.err;
  }
  e2e::TempDir dir_;
};

struct Kind {
  const char* name;
  const char* make;       // shell commands in the test's folder making FILE
  const char* file;       // the file ico2icn converts
  const char* reference;  // shell commands making ref.png, the independent reading
};

// clang-format off
const Kind Kinds[] = {
  {"ImageMagick 32", "$C src32.png -define icon:auto-resize=32 im32.ico", "im32.ico",
   "icotool -x -o ref.png im32.ico"},
  {"ImageMagick 16 32 48", "$C src48.png -define icon:auto-resize=16,32,48 multi.ico", "multi.ico",
   "icotool -x -i \"$(AT 32 multi.ico)\" -o ref.png multi.ico"},
  {"ImageMagick 16 only", "$C src16.png -define icon:auto-resize=16 im16.ico", "im16.ico",
   "icotool -x -o ref.png im16.ico"},
  {"ImageMagick 256", "$C src256.png -define icon:auto-resize=256 im256.ico", "im256.ico",
   "icotool -x -o ref.png im256.ico"},
  {"icotool 1 bit", "icotool -c -b 1 -o one.ico pal2.png", "one.ico",
   "icotool -x -o ref.png one.ico"},
  {"icotool 4 bits", "icotool -c -b 4 -o four.ico pal16.png", "four.ico",
   "icotool -x -o ref.png four.ico"},
  {"icotool 8 bits", "icotool -c -b 8 -o eight.ico src32.png", "eight.ico",
   "icotool -x -o ref.png eight.ico"},
  {"icotool 32 bits", "icotool -c -b 32 -o full.ico src32.png", "full.ico",
   "icotool -x -o ref.png full.ico"},
  {"icotool PNG inside", "icotool -c --raw=src32.png -o raw.ico", "raw.ico",
   "icotool -x -o ref.png raw.ico"},
  {"icotool 256 PNG inside", "icotool -c --raw=src256.png -o raw256.ico", "raw256.ico",
   "icotool -x -o ref.png raw256.ico"},
  {"icotool cursor", "icotool -c --cursor --hotspot-x=3 --hotspot-y=4 -b 32 -o arrow.cur src32.png",
   "arrow.cur", "icotool -x -o ref.png arrow.cur"},
  {"PNG picture", ":", "src32.png", "cp src32.png ref.png"},
  {"BMP picture", "$C src32.png -alpha off BMP3:pic.bmp", "pic.bmp", "$C pic.bmp PNG32:ref.png"},
};
// clang-format on

TEST_F(KindsTest, EveryKindConvertsToTheInkOfAnIndependentReading) {
  const std::string env = "C=\"" + Convert + "\"; ";
  for (const Kind& kind : Kinds) {
    SCOPED_TRACE(kind.name);
    fs::remove(dir_ / "ref.png");
    const e2e::RunResult made = Shell(env + kind.make + " && " + kind.reference, dir_.path());
    ASSERT_EQ(made.status, 0) << made.err;
    const Rgba reference = ReadRgba(dir_ / "ref.png");
    ASSERT_GT(reference.width, 0);
    for (const int threshold : {100, 200}) {
      const e2e::RunResult run =
          e2e::Run({e2e::Bin("ico2icn"), "--threshold", std::to_string(threshold), "-o", "-",
                    (dir_ / kind.file).string()});
      ASSERT_EQ(run.status, 0) << run.err;
      EXPECT_EQ(Differs(run.out, ReferenceInk(reference, threshold)), "")
          << "threshold " << threshold;
    }
    // The other rules take every kind too.
    for (const std::vector<std::string>& rule : std::vector<std::vector<std::string>>{
             {"--dither"}, {"--colours", "red,black"}, {"--background", "--reverse"}}) {
      std::vector<std::string> args = {e2e::Bin("ico2icn"), "-o", "-"};
      args.insert(args.end(), rule.begin(), rule.end());
      args.push_back((dir_ / kind.file).string());
      const e2e::RunResult run = e2e::Run(args);
      EXPECT_EQ(run.status, 0) << ::testing::PrintToString(rule) << run.err;
      EXPECT_EQ(run.out.size(), 200u);
    }
  }
}

TEST_F(KindsTest, ListSaysWhatIcotoolSaysAndTheFormat) {
  const std::string env = "C=\"" + Convert + "\"; ";
  for (const Kind& kind : Kinds) {
    if (std::string(kind.name).find("picture") != std::string::npos) continue;
    SCOPED_TRACE(kind.name);
    ASSERT_EQ(Shell(env + kind.make, dir_.path()).status, 0);
    const e2e::RunResult icotool = Shell(std::string("icotool -l ") + kind.file, dir_.path());
    ASSERT_EQ(icotool.status, 0) << icotool.err;
    const e2e::RunResult ours =
        e2e::Run({e2e::Bin("ico2icn"), "--list", (dir_ / kind.file).string()});
    ASSERT_EQ(ours.status, 0) << ours.err;
    // Ours is icotool's line with the format after it: PNG where the file's
    // bytes hold one for that image (ImageMagick's choice varies by version).
    std::ifstream in(dir_ / kind.file, std::ios::binary);
    const std::vector<written::Image> stored =
        written::Images({std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
    std::istringstream theirs(icotool.out), mine(ours.out);
    std::string a, b;
    while (std::getline(theirs, a)) {
      ASSERT_TRUE(std::getline(mine, b)) << a;
      const std::size_t format = b.rfind(" --format=");
      ASSERT_NE(format, std::string::npos) << b;
      EXPECT_EQ(b.substr(0, format), a);
      const std::size_t index = a.find("--index=");
      ASSERT_NE(index, std::string::npos) << a;
      const auto k = static_cast<std::size_t>(std::stoi(a.substr(index + 8)) - 1);
      ASSERT_LT(k, stored.size()) << a;
      EXPECT_EQ(b.substr(format), stored[k].png ? " --format=png" : " --format=dib");
    }
    EXPECT_FALSE(std::getline(mine, b)) << b;
    // icotool --raw stores the PNG as given, in every version.
    if (std::string(kind.make).find("--raw") != std::string::npos) {
      EXPECT_NE(ours.out.find("--format=png"), std::string::npos) << ours.out;
    }
  }
}

TEST_F(KindsTest, ImageAndSizeChooseAnotherImage) {
  const e2e::RunResult made = Shell(
      "\"" + Convert + "\" src48.png -define icon:auto-resize=16,32,48 multi.ico" +
          " && AT 16 multi.ico && icotool -x -i \"$(AT 16 multi.ico)\" -o ref16.png multi.ico",
      dir_.path());
  ASSERT_EQ(made.status, 0) << made.err;
  const std::string index16 = made.out.substr(0, made.out.find('\n'));
  ASSERT_FALSE(index16.empty());
  const std::string multi = (dir_ / "multi.ico").string();
  const std::vector<bool> ink16 = ReferenceInk(ReadRgba(dir_ / "ref16.png"), 128);
  for (const std::vector<std::string>& choice :
       std::vector<std::vector<std::string>>{{"--image", index16}, {"--size", "16"}}) {
    std::vector<std::string> args = {e2e::Bin("ico2icn"), "--threshold", "128", "-o", "-"};
    args.insert(args.end(), choice.begin(), choice.end());
    args.push_back(multi);
    const e2e::RunResult run = e2e::Run(args);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Differs(run.out, ink16), "") << ::testing::PrintToString(choice);
  }
  // A choice the file cannot meet is refused with the icon layer's words.
  const e2e::RunResult none = e2e::Run({e2e::Bin("ico2icn"), "--image", "4", "-o", "-", multi});
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.out, "");
  EXPECT_NE(none.err.find("no image 4"), std::string::npos) << none.err;
}

TEST_F(KindsTest, ColourNamesMeanTheColoursOfTheIconsOwnTable) {
  // icotool orders its colour table its own way (white and red are not where
  // the standard palette has them); "red" must still pick the red pixels.
  ASSERT_EQ(
      Shell("\"" + Convert +
                "\" +antialias -size 32x32 xc:white -fill red -draw 'circle 16,16 16,6'"
                " -fill black -draw 'rectangle 0,28 31,31' -colors 16 PNG8:circle.png &&"
                " icotool -c -b 4 -o circle.ico circle.png && icotool -x -o ref.png circle.ico",
            dir_.path())
          .status,
      0);
  const Rgba reference = ReadRgba(dir_ / "ref.png");
  ASSERT_EQ(reference.width, 32);
  struct Case {
    const char* colours;
    bool (*black)(const uint8_t* rgb);
  };
  const Case cases[] = {
      {"red", [](const uint8_t* p) { return p[0] == 255 && p[1] == 0 && p[2] == 0; }},
      {"white", [](const uint8_t* p) { return p[0] == 255 && p[1] == 255 && p[2] == 255; }},
      {"black,red", [](const uint8_t* p) { return p[1] == 0 && p[2] == 0; }},
  };
  for (const Case& c : cases) {
    std::vector<bool> ink(32 * 32);
    int count = 0;
    for (std::size_t i = 0; i < ink.size(); ++i) {
      ink[i] = c.black(&reference.pixels[i * 4]);
      count += ink[i] ? 1 : 0;
    }
    ASSERT_GT(count, 0) << c.colours;
    const e2e::RunResult run = e2e::Run(
        {e2e::Bin("ico2icn"), "--colours", c.colours, "-o", "-", (dir_ / "circle.ico").string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Differs(run.out, ink), "") << c.colours;
  }
}

}  // namespace
