// Any bytes handed to the Windows icon reader, under every whole-picture
// option and a colour selection taken from the input: an answer, no crash,
// no read outside the buffer, and an accepted icon converts to a valid
// palmtop icon.

#include <cstdlib>
#include <span>
#include <vector>

#include "icons/windows_icon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  icons::ConversionOptions options;
  const uint16_t selection =
      size >= 2 ? static_cast<uint16_t>(data[size - 1] << 8 | data[size - 2]) : 1;
  for (int k = 0; k < icons::ColourCount; ++k)
    options.colours[static_cast<std::size_t>(k)].selected =
        static_cast<int16_t>((selection >> k) & 1);
  for (int round = 0; round < 4; ++round) {
    options.blackBackground = static_cast<int16_t>(round & 1);
    options.reverseVideo = static_cast<int16_t>(round >> 1);
    icons::PalmtopImage image = icons::BlankPalmtopImage();
    const icons::Check check = icons::ConvertWindowsIcon(bytes, options, image);
    if (check.ok() != check.message.empty()) std::abort();
    if (!check.ok()) return 0;
    if (!icons::CheckPalmtopIcon(image).ok()) std::abort();
    for (int y = 0; y < icons::PalmtopHeight; ++y)
      if (image[icons::PalmtopHeaderBytes + icons::PalmtopRowBytes * static_cast<std::size_t>(y) +
                5] &
          0x0F)
        std::abort();
  }
  return 0;
}
