/*
 * Walks an icon file's directory and takes each image's depth from the image's own header, not
 * from its directory entry.
 */
#include "support/written_icon.h"

#include <array>
#include <cstddef>

namespace written {

std::vector<Image> Images(const std::vector<uint8_t>& bytes) {
  const auto at = [&](std::size_t k) -> uint32_t { return k < bytes.size() ? bytes[k] : 0u; };
  const auto word = [&](std::size_t k) { return at(k) | at(k + 1) << 8; };
  const auto longAt = [&](std::size_t k) { return word(k) | word(k + 2) << 16; };
  constexpr std::array<uint8_t, 8> signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<Image> images;
  for (std::size_t k = 0; k < word(4); ++k) {
    // Entries are 16 bytes long and start at 6, so the offset fields lie at 18, 34, 50 and so on.
    const std::size_t offset = longAt(6 + 16 * k + 12);
    bool png = true;
    for (std::size_t b = 0; b < signature.size(); ++b) png = png && at(offset + b) == signature[b];
    if (!png) {
      // BITMAPINFOHEADER: the bit count at 14.
      images.push_back({false, static_cast<int16_t>(word(offset + 14))});
      continue;
    }
    // IHDR: the bit depth at 24, the colour type at 25.
    const uint32_t colourType = at(offset + 25);
    // Depth counts bits per pixel: 8 bits of colour type 6 give 8 x 4 = 32, while a palette image
    // keeps its bit depth.
    const uint32_t channels = colourType == 2 ? 3 : colourType == 4 ? 2 : colourType == 6 ? 4 : 1;
    images.push_back({true, static_cast<int16_t>(at(offset + 24) * channels)});
  }
  return images;
}

}  // namespace written
