// Any bytes handed to the palmtop icon reader: an answer, no crash, no read
// outside the buffer; an accepted file writes back to itself.

#include <cstdlib>
#include <span>
#include <vector>

#include "icons/palmtop_icon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  // A buffer of exactly the input's size, so that any read past it is caught.
  const std::vector<uint8_t> bytes(data, data + size);
  icons::PalmtopImage image = icons::BlankPalmtopImage();
  const icons::Check check = icons::ReadPalmtopIcon(bytes, image);
  if (check.ok() != check.message.empty()) std::abort();
  if (!check.ok()) return 0;
  int black = 0;
  for (int y = 0; y < icons::PalmtopHeight; ++y)
    for (int x = 0; x < icons::PalmtopWidth; ++x) black += icons::PalmtopPixel(image, x, y);
  const icons::PalmtopImage file = icons::WritePalmtopIcon(image);
  if (!icons::CheckPalmtopIcon(file).ok()) std::abort();
  for (int y = 0; y < icons::PalmtopHeight; ++y)
    for (int x = 0; x < icons::PalmtopWidth; ++x)
      if (icons::PalmtopPixel(file, x, y) != icons::PalmtopPixel(image, x, y)) std::abort();
  return black < 0;
}
