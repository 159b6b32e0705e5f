#pragma once
// The two PNG readers ReadPng (picture.h) chooses between. The quick one
// decodes only clean, common PNGs (every chunk's CRC right, not interlaced,
// no gamma but sRGB's and no colour profile, and none of these at 16 bits a
// sample; data that inflates to exactly the rows) and gives the same pixels as libpng's; for
// anything else it declines, and libpng reads the file, its refusals and
// their messages included. Used by picture.cpp and by the tests and
// benchmarks that hold the two readers to one another.

#include <cstdint>
#include <span>

#include "icons/check.h"
#include "icons/rgba.h"

namespace icons {

// Whether this build has the quick reader (a web page has only libpng).
bool HasQuickPngReader();

// True with `image` the pixels when the quick reader decodes the PNG; false,
// `image` as it was, when it declines.
bool QuickReadPng(std::span<const uint8_t> bytes, RgbaImage& image);

// The PNG reader of every file, through libpng.
Verdict LibpngReadPng(std::span<const uint8_t> bytes, RgbaImage& image);

}  // namespace icons
