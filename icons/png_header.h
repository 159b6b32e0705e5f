#pragma once
// What a PNG's header chunk says, read without decoding the picture: for
// the listing of icon images and for bounding what a decoder may allocate.
// Used by picture.cpp and icon_file.cpp only.

#include <cstdint>
#include <span>
#include <string>

namespace icons {

struct PngHeader {
  int32_t width = 0;
  int32_t height = 0;
  int16_t depth = 0;  // bits per pixel: bit depth x channels
};

// False with `why` the rest of a sentence about the image ("has an
// unreadable PNG header", "has no pixels", "is larger than ...") when the
// header is missing, damaged, empty or beyond the picture limits.
bool ReadPngHeader(std::span<const uint8_t> bytes, PngHeader& header, std::string& why);

// The rows unpacked, with a filter byte each: what a PNG's data must inflate
// to (not interlaced).
inline uint64_t PngRowsBytes(const PngHeader& header) {
  return uint64_t(header.height) * (1 + (uint64_t(header.width) * uint64_t(header.depth) + 7) / 8);
}

// Deflate gives at most about 1032 bytes for one; a PNG that claims more
// pixels than its bytes could hold is refused before they are allocated.
constexpr uint64_t DeflateRatioLimit = 1100;

}  // namespace icons
