/*
 * Checks, copies and edits a one-bit icon held as a fixed array of header and pixel bytes. Loading
 * copies only what the check accepts, while saving works on a copy whose header and unused bits
 * are put right.
 */
#include "icons/palmtop_icon.h"

#include <algorithm>

namespace icons {

Check CheckPalmtopIcon(std::span<const uint8_t> bytes) {
  if (bytes.size() != PalmtopIconSize) return Refuse(MessageInvalidSize);
  // Reads eight bytes without looking at the length, so the size test has to come first.
  if (!std::equal(IcnHeader.begin(), IcnHeader.end(), bytes.begin()))
    return Refuse(MessageInvalidFile);
  return Accept();
}

Check ReadPalmtopIcon(std::span<const uint8_t> bytes, PalmtopImage& image) {
  const Check check = CheckPalmtopIcon(bytes);
  if (check.ok()) std::copy(bytes.begin(), bytes.end(), image.begin());
  return check;
}

PalmtopImage WritePalmtopIcon(const PalmtopImage& image) {
  PalmtopImage file = image;
  std::copy(IcnHeader.begin(), IcnHeader.end(), file.begin());
  for (int row = 0; row < PalmtopHeight; ++row)
    file[PalmtopHeaderBytes + PalmtopRowBytes * static_cast<std::size_t>(row) + 5] &= 0xF0;
  return file;
}

void SetPalmtopPixel(PalmtopImage& image, int x, int y, bool black) {
  if (x < 0 || x >= PalmtopWidth || y < 0 || y >= PalmtopHeight) return;
  uint8_t& byte = image[PalmtopHeaderBytes + PalmtopRowBytes * static_cast<std::size_t>(y) +
                        static_cast<std::size_t>(x / 8)];
  // Pixel x = 10 lies in byte 1 with mask 0x80 >> 2 = 0x20.
  const auto bit = static_cast<uint8_t>(0x80 >> (x % 8));
  byte = black ? static_cast<uint8_t>(byte | bit) : static_cast<uint8_t>(byte & ~bit);
}

PalmtopImage BlankPalmtopImage() {
  PalmtopImage image{};
  std::copy(IcnHeader.begin(), IcnHeader.end(), image.begin());
  return image;
}

}  // namespace icons
