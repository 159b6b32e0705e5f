#include "desktop/render.h"

#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>

namespace {

using icons::PalmtopHeight;
using icons::PalmtopWidth;

struct Rgba {
  int red, green, blue, alpha;
  bool operator==(const Rgba&) const = default;
};

Rgba At(const desktop::Picture& p, int x, int y) {
  const uint8_t* px = &p.rgba[static_cast<std::size_t>(y * p.width + x) * 4];
  return {px[0], px[1], px[2], px[3]};
}

icons::PalmtopImage Checkerboard() {
  icons::PalmtopImage image = icons::BlankPalmtopImage();
  for (int y = 0; y < PalmtopHeight; ++y)
    for (int x = 0; x < PalmtopWidth; ++x) icons::SetPalmtopPixel(image, x, y, (x + y) % 2 == 0);
  return image;
}

// A square ring of ink from (10, 8) to (20, 18), and a notch of white from
// the icon's left edge to (3, 20).
icons::PalmtopImage Ring() {
  icons::PalmtopImage image = icons::BlankPalmtopImage();
  for (int i = 10; i <= 20; ++i) {
    icons::SetPalmtopPixel(image, i, 8, true);
    icons::SetPalmtopPixel(image, i, 18, true);
  }
  for (int j = 8; j <= 18; ++j) {
    icons::SetPalmtopPixel(image, 10, j, true);
    icons::SetPalmtopPixel(image, 20, j, true);
  }
  return image;
}

constexpr Rgba Black{0, 0, 0, 255}, White{255, 255, 255, 255}, None{0, 0, 0, 0};
constexpr Rgba Ink{0x30, 0x38, 0x10, 255}, Glass{0xA0, 0xA8, 0xA0, 255};

TEST(Thumbnail, IsTheIconAtWholeEnlargementsAndItsAverageBelow) {
  const icons::PalmtopImage image = Checkerboard();
  struct Case {
    int size, height;
  };
  for (const Case c : {Case{44, 32}, Case{88, 64}, Case{128, 93}, Case{22, 16}, Case{1, 1}}) {
    SCOPED_TRACE(c.size);
    const desktop::Picture p = desktop::Thumbnail(image, c.size);
    ASSERT_EQ(p.width, c.size);
    ASSERT_EQ(p.height, c.height);
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x) {
        const Rgba got = At(p, x, y);
        ASSERT_EQ(got.alpha, 255) << x << "," << y;
        if (c.size % PalmtopWidth == 0) {
          const int k = c.size / PalmtopWidth;
          ASSERT_EQ(got, (x / k + y / k) % 2 == 0 ? Black : White) << x << "," << y;
        } else if (c.size == 22) {
          // Each pixel covers two by two icon pixels: half ink.
          ASSERT_EQ(got, (Rgba{128, 128, 128, 255})) << x << "," << y;
        }
      }
  }
}

TEST(AppIcon, InkGlassWithinTheOutlineAndTransparencyAround) {
  const desktop::Picture p = desktop::AppIcon(Ring(), 88);
  ASSERT_EQ(p.width, 88);
  ASSERT_EQ(p.height, 88);
  // Twice the icon's size, centred: icon row y is picture rows 12 + 2y.
  auto icon = [&](int x, int y) { return At(p, 2 * x, 12 + 2 * y); };
  EXPECT_EQ(At(p, 40, 0), None);
  EXPECT_EQ(At(p, 40, 87), None);
  EXPECT_EQ(icon(10, 8), Ink);
  EXPECT_EQ(icon(20, 18), Ink);
  EXPECT_EQ(icon(15, 13), Glass);
  EXPECT_EQ(icon(11, 9), Glass);
  EXPECT_EQ(icon(9, 13), None);
  EXPECT_EQ(icon(0, 0), None);
  EXPECT_EQ(icon(43, 31), None);
}

TEST(AppIcon, SmallSizesAverageOpacityAtTheOutline) {
  // At half size a picture pixel covers two by two icon pixels: the ring's
  // corner (10, 8) with (11, 8), (10, 9) ink and (11, 9) glass is opaque;
  // (8, 8) to (9, 9) outside is clear; (20, 8) to (21, 9) half ink, half
  // transparent.
  const desktop::Picture p = desktop::AppIcon(Ring(), 22);
  const int top = 3;
  EXPECT_EQ(At(p, 5, top + 4).alpha, 255);
  EXPECT_EQ(At(p, 4, top + 4).alpha, 0);
  EXPECT_EQ(At(p, 10, top + 4), (Rgba{0x30, 0x38, 0x10, 128}));
}

TEST(AppIconSvg, HasARectangleRunForEveryPixelOfTheDrawing) {
  const icons::PalmtopImage image = Ring();
  const std::string svg = desktop::AppIconSvg(image);
  const std::regex rect(R"re(<rect x="(\d+)" y="(\d+)" width="(\d+)" height="1"/>)re");
  int pixels = 0;
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), rect); it != std::sregex_iterator();
       ++it)
    pixels += std::stoi((*it)[3]);
  // The ring's 40 ink pixels and the 9 x 9 glass inside it.
  EXPECT_EQ(pixels, 40 + 81);
  EXPECT_NE(svg.find("<svg"), std::string::npos);
}

}  // namespace
