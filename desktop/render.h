#pragma once
// Pictures of palmtop icons for the PC's desktop: file-manager thumbnails,
// the application's icon at the icon theme's sizes, and its PNG and SVG files.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "icons/colour_rule.h"
#include "icons/palmtop_icon.h"

namespace desktop {

// The largest thumbnail asked for: the Thumbnail Managing Standard's biggest
// size is 1024.
constexpr int ThumbnailLimit = 4096;

// The palmtop's colours: dark ink on its grey-green glass.
constexpr icons::Rgb LcdInk = {0x30, 0x38, 0x10};
constexpr icons::Rgb LcdGlass = {0xA0, 0xA8, 0xA0};

// Four bytes a pixel (red, green, blue, alpha, not premultiplied), rows top
// first.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
};

// The icon filling a picture `size` wide (and as high as its 44 x 32 shape
// gives), black on white, opaque. Each picture pixel is the average of the
// icon area it covers, so whole-number enlargements are exact.
Picture Thumbnail(const icons::PalmtopImage& image, int size);

// The application's icon: `size` square, the icon as wide as the square and
// centred; black is the palmtop's ink, white enclosed by ink its glass, and
// white reached from the icon's edge transparent, so the drawing keeps its
// outline on any background.
Picture AppIcon(const icons::PalmtopImage& image, int size);

// The same drawing as SVG, one rectangle per run of pixels.
std::string AppIconSvg(const icons::PalmtopImage& image);

// Writes `picture` as an 8-bit RGBA PNG; "" or why it failed.
std::string WritePng(const std::filesystem::path& file, const Picture& picture);

}  // namespace desktop
