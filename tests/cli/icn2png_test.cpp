// icn2png as a user runs it: the pictures, read back with libpng and with
// netpbm, show the icons' pixels; a contact sheet holds every icon of a
// directory in the palmtop's order; refused icons write nothing.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "icons/palmtop_icon.h"
#include "support/e2e.h"

namespace {

namespace fs = std::filesystem;

icons::PalmtopImage RandomIcon(unsigned seed) {
  std::mt19937 random(seed);
  icons::PalmtopImage image = icons::BlankPalmtopImage();
  // The bits beyond column 43 are set too: they are not part of the picture.
  for (std::size_t i = icons::PalmtopHeaderBytes; i < image.size(); ++i)
    image[i] = static_cast<uint8_t>(random());
  return image;
}

std::string Bytes(const icons::PalmtopImage& image) {
  return {image.begin(), image.end()};
}

// The first pixel where the picture is not the icon at `scale` with its top
// left at (x0, y0), or "".
std::string Differs(const e2e::Picture& picture, const icons::PalmtopImage& image, int scale,
                    int x0 = 0, int y0 = 0) {
  if (picture.empty()) return "no picture";
  for (int y = 0; y < icons::PalmtopHeight * scale; ++y)
    for (int x = 0; x < icons::PalmtopWidth * scale; ++x)
      if (picture.at(x0 + x, y0 + y) != icons::PalmtopPixel(image, x / scale, y / scale))
        return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ")";
  return "";
}

// Any raw netpbm picture (P4 bitmap, P5 grey or P6 colour, one byte a
// sample), ink where a pixel is darker than half its maxval: netpbm picks the
// kind for a PNG by what it finds in it, so the test reads whichever it wrote.
e2e::Picture ReadNetpbm(const std::string& bytes) {
  std::istringstream in(bytes);
  std::string magic;
  int width = 0, height = 0, maxval = 1;
  in >> magic >> width >> height;
  if (magic != "P4") in >> maxval;
  in.get();
  const int samples = magic == "P6" ? 3 : 1;
  if ((magic != "P4" && magic != "P5" && magic != "P6") || width <= 0 || height <= 0 ||
      maxval <= 0 || maxval > 255)
    return {};
  const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const int stride = magic == "P4" ? (width + 7) / 8 : width * samples;
  if (static_cast<int>(data.size()) < stride * height) return {};
  e2e::Picture p;
  p.width = width;
  p.height = height;
  p.ink.resize(static_cast<std::size_t>(width * height));
  const auto byte = [&](int at) {
    return static_cast<uint8_t>(data[static_cast<std::size_t>(at)]);
  };
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      bool ink = false;
      if (magic == "P4") {
        ink = ((byte(y * stride + x / 8) >> (7 - x % 8)) & 1) != 0;
      } else {
        int sum = 0;
        for (int c = 0; c < samples; ++c) sum += byte(y * stride + x * samples + c);
        ink = 2 * sum < maxval * samples;
      }
      p.ink[static_cast<std::size_t>(y * width + x)] = ink ? 1 : 0;
    }
  return p;
}

class Icn2PngTest : public ::testing::Test {
 protected:
  e2e::RunResult Icn2Png(std::vector<std::string> args) {
    args.insert(args.begin(), e2e::Bin("icn2png"));
    return e2e::Run(args);
  }
  e2e::TempDir dir_;
};

TEST_F(Icn2PngTest, PicturesShowTheIconsPixelsAtEachScale) {
  const icons::PalmtopImage icon = RandomIcon(1);
  e2e::WriteFile(dir_ / "DOTS.ICN", Bytes(icon));
  for (const int scale : {1, 3}) {
    const e2e::RunResult run =
        Icn2Png({"--scale", std::to_string(scale), (dir_ / "DOTS.ICN").string()});
    ASSERT_EQ(run.status, 0) << run.err;
    const e2e::Picture picture = e2e::ReadPicture(dir_ / "DOTS.png");
    EXPECT_EQ(picture.width, 44 * scale);
    EXPECT_EQ(picture.height, 32 * scale);
    EXPECT_EQ(Differs(picture, icon, scale), "") << "scale " << scale;
  }
}

TEST_F(Icn2PngTest, NetpbmReadsTheSamePixels) {
  if (e2e::Run({"/bin/sh", "-c", "command -v pngtopnm"}).status != 0)
    GTEST_SKIP() << "netpbm's pngtopnm is not installed";
  const icons::PalmtopImage icon = RandomIcon(2);
  e2e::WriteFile(dir_ / "DOTS.ICN", Bytes(icon));
  ASSERT_EQ(Icn2Png({(dir_ / "DOTS.ICN").string(), "-o", (dir_ / "png").string() + "/"}).status, 0);
  const e2e::RunResult pnm =
      e2e::Run({"/bin/sh", "-c", "pngtopnm \"$0\" > \"$1\"", (dir_ / "png" / "DOTS.png").string(),
                (dir_ / "dots.pnm").string()});
  ASSERT_EQ(pnm.status, 0) << pnm.err;
  const std::string written = e2e::ReadFile(dir_ / "dots.pnm");
  EXPECT_EQ(Differs(ReadNetpbm(written), icon, 1), "") << written.substr(0, 2);
}

TEST_F(Icn2PngTest, RefusedIconsAreNamedAndWriteNothing) {
  e2e::WriteFile(dir_ / "GOOD.ICN", Bytes(RandomIcon(3)));
  icons::PalmtopImage wide = RandomIcon(4);
  wide[4] = 40;
  e2e::WriteFile(dir_ / "WIDE.ICN", Bytes(wide));
  e2e::WriteFile(dir_ / "SHORT.ICN", Bytes(RandomIcon(5)).substr(0, 199));
  const std::string missing = (dir_ / "MISSING.ICN").string();
  const e2e::RunResult run = Icn2Png({(dir_ / "WIDE.ICN").string(), missing,
                                      (dir_ / "GOOD.ICN").string(), (dir_ / "SHORT.ICN").string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "icn2png: " + (dir_ / "WIDE.ICN").string() + ": Invalid icon file\n" +
                         "icn2png: " + missing + ": File does not exist\n" + "icn2png: " +
                         (dir_ / "SHORT.ICN").string() + ": Invalid icon file size\n");
  EXPECT_TRUE(fs::exists(dir_ / "GOOD.png"));
  EXPECT_FALSE(fs::exists(dir_ / "WIDE.png"));
  EXPECT_FALSE(fs::exists(dir_ / "SHORT.png"));
}

TEST_F(Icn2PngTest, SheetHoldsEveryIconOfTheDirectoryInThePalmtopsOrder) {
  // Named so that the order by capitals differs from the host's byte order.
  const std::vector<std::string> names = {"b.icn", "A.ICN", "c.Icn", "D.ICN"};
  const fs::path icons_dir = dir_ / "icons";
  fs::create_directories(icons_dir);
  std::vector<icons::PalmtopImage> images;
  for (std::size_t i = 0; i < names.size(); ++i) {
    images.push_back(RandomIcon(10 + static_cast<unsigned>(i)));
    e2e::WriteFile(icons_dir / names[i], Bytes(images.back()));
  }
  e2e::WriteFile(icons_dir / "BAD.ICN", "not an icon");
  e2e::WriteFile(icons_dir / "README.TXT", Bytes(RandomIcon(99)));

  const int scale = 2, columns = 3;
  const e2e::RunResult run =
      Icn2Png({"--sheet", (dir_ / "sheet.png").string(), icons_dir.string(), "--scale",
               std::to_string(scale), "--columns", std::to_string(columns)});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "icn2png: " + (icons_dir / "BAD.ICN").string() + ": Invalid icon file size\n");
  const e2e::Picture sheet = e2e::ReadPicture(dir_ / "sheet.png");
  // Cells of 76 x 50 with one-pixel rules, the icon centred 3 pixels down.
  ASSERT_EQ(sheet.width, (3 * 76 + 1) * scale);
  ASSERT_EQ(sheet.height, (2 * 50 + 1) * scale);
  const std::vector<std::size_t> order = {1, 0, 2, 3};  // A, B, C, D
  for (std::size_t cell = 0; cell < order.size(); ++cell) {
    const int x0 = (static_cast<int>(cell) % columns * 76 + 16) * scale;
    const int y0 = (static_cast<int>(cell) / columns * 50 + 3) * scale;
    EXPECT_EQ(Differs(sheet, images[order[cell]], scale, x0, y0), "") << "cell " << cell;
    // The name is written below the icon.
    EXPECT_GT(sheet.CountInk(x0, y0 + 37 * scale, x0 + 43 * scale, y0 + 44 * scale), 0);
  }
  // The fifth and sixth cells are empty inside their rules.
  for (const int col : {1, 2})
    EXPECT_EQ(sheet.CountInk((col * 76 + 1) * scale, (50 + 1) * scale, (col + 1) * 76 * scale - 1,
                             2 * 50 * scale - 1),
              0)
        << "column " << col;
}

// The palmtop lists only files and directories, links followed: a FIFO or
// a device named like an icon is not one, and opening it would wait for a
// writer that never comes.
TEST_F(Icn2PngTest, SheetPassesOverWhatIsNotAFile) {
  const fs::path icons_dir = dir_ / "icons";
  fs::create_directories(icons_dir);
  const icons::PalmtopImage a = RandomIcon(1), c = RandomIcon(3);
  e2e::WriteFile(icons_dir / "A.ICN", Bytes(a));
  ASSERT_EQ(::mkfifo((icons_dir / "B.ICN").c_str(), 0600), 0);
  e2e::WriteFile(dir_ / "c-real", Bytes(c));
  fs::create_symlink(dir_ / "c-real", icons_dir / "C.ICN");
  fs::create_symlink("/dev/zero", icons_dir / "D.ICN");

  // Bounded, so that a wait on the FIFO fails the test instead of hanging it.
  const e2e::RunResult run =
      e2e::Run({"/usr/bin/timeout", "10", e2e::Bin("icn2png"), "--sheet",
                (dir_ / "sheet.png").string(), icons_dir.string(), "--columns", "2"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const e2e::Picture sheet = e2e::ReadPicture(dir_ / "sheet.png");
  ASSERT_EQ(sheet.width, 2 * 76 + 1);
  ASSERT_EQ(sheet.height, 50 + 1);
  EXPECT_EQ(Differs(sheet, a, 1, 16, 3), "");
  EXPECT_EQ(Differs(sheet, c, 1, 76 + 16, 3), "");
}

TEST_F(Icn2PngTest, SheetOfADirectoryWithoutIconsIsRefused) {
  fs::create_directories(dir_ / "empty");
  const e2e::RunResult run =
      Icn2Png({"--sheet", (dir_ / "sheet.png").string(), (dir_ / "empty").string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("no palmtop icons"), std::string::npos) << run.err;
  EXPECT_FALSE(fs::exists(dir_ / "sheet.png"));
}

TEST_F(Icn2PngTest, UsageErrorsAndHelp) {
  e2e::WriteFile(dir_ / "A.ICN", Bytes(RandomIcon(6)));
  const std::string a = (dir_ / "A.ICN").string();
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {},
           {"--scale", "0", a},
           {"--scale", "65", a},
           {"--scale", "2x", a},
           {a, "--scale"},
           {"--sheet", "s.png"},
           {"--sheet", "s.png", a, a},
           {"--bogus", a},
       }) {
    const e2e::RunResult run = Icn2Png(args);
    EXPECT_EQ(run.status, 2) << ::testing::PrintToString(args);
    EXPECT_NE(run.err.find("usage: icn2png"), std::string::npos) << run.err;
  }
  EXPECT_FALSE(fs::exists(dir_ / "A.png"));
  const e2e::RunResult help = Icn2Png({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--sheet OUT.png DIR"), std::string::npos);
}

}  // namespace
