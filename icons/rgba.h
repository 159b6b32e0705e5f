#pragma once
// The pixels every reader gives: straight (not premultiplied) 8-bit RGBA, and
// the largest pictures read. Below the readers of pictures (picture.h) and of
// the bitmaps they share with icons (dib.h).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace icons {

struct RgbaPixel {
  uint8_t red = 0, green = 0, blue = 0;
  uint8_t alpha = 0;  // 0 fully transparent, 255 opaque
  bool operator==(const RgbaPixel&) const = default;
};
static_assert(sizeof(RgbaPixel) == 4);

// width x height pixels, row by row, top row first: pixel (x, y) is
// pixels[y * width + x]. An empty picture has width and height 0.
struct RgbaImage {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<RgbaPixel> pixels;
  const RgbaPixel& At(int32_t x, int32_t y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
  }
  RgbaPixel& At(int32_t x, int32_t y) {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
  }
};

// A picture of width x height pixels, every one `fill`.
inline RgbaImage MakeRgbaImage(int32_t width, int32_t height, RgbaPixel fill = {}) {
  RgbaImage image;
  image.width = std::max(width, 0);
  image.height = std::max(height, 0);
  image.pixels.assign(
      static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height), fill);
  return image;
}

// The largest pictures read: wider, taller or bigger ones are refused before
// anything is allocated for them.
constexpr int32_t PictureSideLimit = 16384;
constexpr int64_t PicturePixelLimit = int64_t{1} << 25;

}  // namespace icons
