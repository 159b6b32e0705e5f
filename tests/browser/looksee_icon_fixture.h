#pragma once
// Shared by LOOKSEE's icon tests: icon files made on a test drive, and the
// checks that the main screen shows a given palmtop image in both views.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "icons/palmtop_icon.h"
#include "icons/windows_icon.h"
#include "support/browser_test.h"
#include "support/e2e.h"

namespace icontest {

using icons::PalmtopImage;
using icons::WindowsPixels;

inline PalmtopImage RandomPalmtopImage(unsigned seed) {
  std::mt19937 random(seed);
  PalmtopImage image = icons::BlankPalmtopImage();
  for (int y = 0; y < icons::PalmtopHeight; ++y)
    for (int x = 0; x < icons::PalmtopWidth; ++x)
      icons::SetPalmtopPixel(image, x, y, random() % 3 == 0);
  return image;
}

// A picture using every colour, with transparent pixels, different under
// every option.
inline WindowsPixels RandomWindowsPixels(unsigned seed) {
  std::mt19937 random(seed);
  WindowsPixels pixels;
  for (std::size_t y = 0; y < 32; ++y)
    for (std::size_t x = 0; x < 32; ++x) {
      pixels.transparent[y][x] = random() % 5 == 0;
      pixels.colour[y][x] = pixels.transparent[y][x] ? 0 : static_cast<uint8_t>(random() % 16);
    }
  return pixels;
}

inline std::string Bytes(const PalmtopImage& image) {
  return {image.begin(), image.end()};
}
inline std::string Bytes(const WindowsPixels& pixels) {
  const auto file = icons::MakeWindowsIcon(pixels);
  return {file.begin(), file.end()};
}

inline PalmtopImage Converted(const WindowsPixels& pixels,
                              const icons::ConversionOptions& options = {}) {
  const auto file = icons::MakeWindowsIcon(pixels);
  PalmtopImage image{};
  EXPECT_TRUE(icons::ConvertWindowsIcon(file, options, image).ok());
  return image;
}

// The image read back from a file's bytes, or a failure.
inline testing::AssertionResult ReadIcn(const std::filesystem::path& path, PalmtopImage& image) {
  const std::string bytes = e2e::ReadFile(path);
  const std::vector<uint8_t> data(bytes.begin(), bytes.end());
  const icons::Check check = icons::ReadPalmtopIcon(data, image);
  if (!check.ok()) return testing::AssertionFailure() << path << ": " << check.message;
  return testing::AssertionSuccess();
}

// The actual-size view: the frame (27, 97)-(76, 134) and the image at
// (30, 100), with the ring between them clear.
inline testing::AssertionResult ActualSizeShows(const e2e::Picture& shot,
                                                const PalmtopImage& image) {
  for (int y = 97; y <= 134; ++y)
    for (int x = 27; x <= 76; ++x) {
      const bool frame = x == 27 || x == 76 || y == 97 || y == 134;
      const int ix = x - 30, iy = y - 100;
      const bool inside = ix >= 0 && ix < 44 && iy >= 0 && iy < 32;
      const bool want = frame || (inside && icons::PalmtopPixel(image, ix, iy));
      if (shot.at(x, y) != want)
        return testing::AssertionFailure()
               << "actual size: pixel (" << x << ", " << y << ") should be "
               << (want ? "ink" : "background") << "\n"
               << shot.Art(27, 97, 76, 134);
    }
  return testing::AssertionSuccess();
}

// The enlarged view: character x of line r, a 10 x 11 cell at
// (140 + 10x, 13 + 11r), holds pixel (x, 2r) in its rows 0-5 and pixel
// (x, 2r + 1) in rows 6-10.
inline testing::AssertionResult EnlargedShows(const e2e::Picture& shot, const PalmtopImage& image) {
  for (int r = 0; r < 16; ++r)
    for (int x = 0; x < 44; ++x)
      for (int dy = 0; dy < 11; ++dy)
        for (int dx = 0; dx < 10; ++dx) {
          const bool want = icons::PalmtopPixel(image, x, 2 * r + (dy < 6 ? 0 : 1));
          const int sx = 140 + 10 * x + dx, sy = 13 + 11 * r + dy;
          if (shot.at(sx, sy) != want)
            return testing::AssertionFailure()
                   << "enlarged view: icon pixel (" << x << ", " << 2 * r + (dy < 6 ? 0 : 1)
                   << ") at screen (" << sx << ", " << sy << ")";
        }
  return testing::AssertionSuccess();
}

// The whole display of an icon: name line, kind label and both views.
inline void ExpectShown(const e2e::Picture& shot, const PalmtopImage& image,
                        const std::string& name, bool windows) {
  ASSERT_FALSE(shot.empty());
  const auto ink = browsertest::Ink(shot);
  std::string nameLine = name;
  nameLine.resize(12, ' ');
  EXPECT_TRUE(browsertest::TextShows(ink, 5, 40, 0x0A0B, nameLine));
  EXPECT_TRUE(browsertest::TextShows(ink, 5, 60, 0x0A0B, windows ? "(Windows)" : "(Palmtop)"));
  EXPECT_TRUE(EnlargedShows(shot, image));
  EXPECT_TRUE(ActualSizeShows(shot, image));
}

// The notice window's two lines.
inline void ExpectNotice(const e2e::Picture& shot, const std::string& title,
                         const std::string& line1, const std::string& line2) {
  ASSERT_FALSE(shot.empty());
  const auto ink = browsertest::Ink(shot);
  if (!title.empty()) {  // centred in the inverted band of the frame (100, 50)-(550, 150)
    const int x = 100 + 5 * (45 - static_cast<int>(title.size()));
    EXPECT_TRUE(browsertest::TextShows(ink, x, 52, 0x0A0B, title, true));
  }
  EXPECT_TRUE(browsertest::TextShows(ink, 180, 80, 0x0A0B, line1)) << title;
  EXPECT_TRUE(browsertest::TextShows(ink, 180, 100, 0x0A0B, line2)) << title;
  EXPECT_TRUE(browsertest::TextShows(ink, 180, 120, 0x0A0B, "Press any key to continue."));
}

// Icons made by tools no one here wrote: ImageMagick draws each 32 x 32
// picture (a `circle` of `fill` on white, a 16 x 16 one for a second image),
// icoutils' icotool puts them into one file. The disc has two colours (no
// antialiasing, whose shades differ by version) and icotool is told the
// depth, so every version makes the palmtop's 766-byte form of one image.
// Empty, with `why` set, when a tool is missing or fails.
inline std::optional<std::string> ForeignTool(const std::string& path) {
  if (::access(path.c_str(), X_OK) == 0) return path;
  return std::nullopt;
}
inline std::string ForeignIcon(const std::filesystem::path& work, const std::string& fill,
                               bool secondImage, std::string& why) {
  const auto convert = ForeignTool("/usr/bin/convert");
  const auto icotool = ForeignTool("/usr/bin/icotool");
  if (!convert || !icotool) {
    why = "ImageMagick's convert or icoutils' icotool is not installed";
    return {};
  }
  // The tools' own settings and caches stay in the work folder.
  const std::vector<std::string> env = {"/usr/bin/env", "HOME=" + work.string(),
                                        "XDG_DATA_HOME=" + work.string(),
                                        "XDG_CACHE_HOME=" + work.string()};
  auto inWork = [&env](std::vector<std::string> argv) {
    argv.insert(argv.begin(), env.begin(), env.end());
    return argv;
  };
  std::vector<std::string> pngs;
  for (int size : secondImage ? std::vector<int>{16, 32} : std::vector<int>{32}) {
    const std::string png = (work / (fill + std::to_string(size) + ".png")).string();
    const int c = size / 2;
    const e2e::RunResult drawn =
        e2e::Run(inWork({*convert, "-size", std::to_string(size) + "x" + std::to_string(size),
                         "xc:white", "+antialias", "-fill", fill, "-draw",
                         "circle " + std::to_string(c) + "," + std::to_string(c) + " " +
                             std::to_string(c) + "," + std::to_string(size / 5),
                         "PNG8:" + png}));
    if (drawn.status != 0) {
      why = "convert failed: " + drawn.err;
      return {};
    }
    pngs.push_back(png);
  }
  const std::string icon = (work / (fill + ".ico")).string();
  std::vector<std::string> made = {*icotool, "-c", "-b", "4", "-o", icon};
  made.insert(made.end(), pngs.begin(), pngs.end());
  const e2e::RunResult run = e2e::Run(inWork(made));
  if (run.status != 0) {
    why = "icotool -c failed: " + run.err;
    return {};
  }
  return e2e::ReadFile(icon);
}

// What LOOKSEE shows of a Windows icon's bytes under the default options.
inline PalmtopImage ConvertedBytes(const std::string& bytes) {
  const std::vector<uint8_t> data(bytes.begin(), bytes.end());
  PalmtopImage image{};
  EXPECT_TRUE(icons::ConvertWindowsIcon(data, icons::ConversionOptions{}, image).ok());
  return image;
}

// Keys that dismiss the about box, open a file through "Open file" (the
// field starts with the directory LOOKSEE was given and a backslash) and
// leave the notice or display as it is.
inline std::string OpenKeys(const std::string& name) {
  return "SPACE F2 \"" + name + "\" ENTER ";
}

}  // namespace icontest
