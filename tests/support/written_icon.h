#pragma once
// What an icon or cursor file's own bytes say of each of its images, read
// apart from the icon layer: a test that lets an outside tool choose how to
// store an image (ImageMagick picks PNG or DIB by version) expects what the
// tool actually wrote.

#include <cstdint>
#include <vector>

namespace written {

struct Image {
  bool png = false;   // the PNG signature stands at the image's offset
  int16_t depth = 0;  // a DIB's bit count; a PNG's bit depth x channels
};

// One record per directory entry, in file order; bytes past the end read as 0.
std::vector<Image> Images(const std::vector<uint8_t>& bytes);

}  // namespace written
