/*
 * Turns the bytes of a binary PBM into one grey byte per pixel, 0 for a set bit and 255 for a
 * clear one. Number reads the width and height from the text header and moves a shared position
 * forward; DecodePicture then unpacks the bit rows that start there into a heap block. That block
 * goes into the picture after the last check that can refuse.
 */
#include "saver/decode.h"

#include <cctype>
#include <string_view>

#include "saver/files.h"

namespace {

// Stand-in reader for binary PBM (P4) until the icon layer's readers land.
bool Number(std::span<const uint8_t> bytes, std::size_t& at, int32_t& value) {
  // A comment may be followed by more blanks or another comment, so both are skipped in turns
  // until neither is next.
  for (;;) {
    while (at < bytes.size() && std::isspace(bytes[at]) != 0) ++at;
    if (at < bytes.size() && bytes[at] == '#') {
      while (at < bytes.size() && bytes[at] != '\n') ++at;
      continue;
    }
    break;
  }
  if (at >= bytes.size() || std::isdigit(bytes[at]) == 0) return false;
  value = 0;
  while (at < bytes.size() && std::isdigit(bytes[at]) != 0) {
    // Tested before each further digit, so a long run of digits is refused instead of growing
    // until it overflows.
    if (value > PictureSideLimit) return false;
    value = value * 10 + (bytes[at++] - '0');
  }
  return true;
}

}  // namespace

icons::Check DecodePicture(std::span<const uint8_t> bytes, SaverPicture& picture) {
  if (bytes.size() < 2 || bytes[0] != 'P' || bytes[1] != '4')
    return icons::Refuse(MessageNotPicture);
  std::size_t at = 2;
  int32_t width = 0, height = 0;
  if (!Number(bytes, at, width) || !Number(bytes, at, height) || at >= bytes.size())
    return icons::Refuse(MessageNotPicture);
  // Exactly one byte parts the height from the pixels. Skipping more could eat pixel bytes that
  // happen to look like blanks.
  ++at;
  if (width <= 0 || height <= 0) return icons::Refuse(MessageNotPicture);
  if (width > PictureSideLimit || height > PictureSideLimit) return icons::Refuse(MessageTooLarge);
  // Each row fills whole bytes: a width of 10 takes (10 + 7) / 8 = 2.
  const auto rowBytes = static_cast<std::size_t>((width + 7) / 8);
  if (bytes.size() - at < rowBytes * static_cast<std::size_t>(height))
    return icons::Refuse(MessageNotPicture);
  HeapBlock grey(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  if (!grey.ok()) return icons::Refuse(MessageNoMemory);
  const std::span<uint8_t> out = grey.bytes();
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      const uint8_t byte =
          bytes[at + static_cast<std::size_t>(y) * rowBytes + static_cast<std::size_t>(x / 8)];
      // The leftmost pixel is the highest bit: x = 10 is in the row's byte 1, shifted right by 5.
      out[static_cast<std::size_t>(y * width + x)] = ((byte >> (7 - x % 8)) & 1) != 0 ? 0 : 255;
    }
  picture.grey = std::move(grey);
  picture.width = width;
  picture.height = height;
  return icons::Accept();
}
