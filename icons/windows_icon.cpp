#include "icons/windows_icon.h"

#include <algorithm>

namespace icons {

namespace {

constexpr std::size_t WidthOffset = 6;
constexpr std::size_t HeightOffset = 7;

uint16_t WordAt(std::span<const uint8_t> bytes, std::size_t at) {
  return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

void PutWord(std::span<uint8_t> bytes, std::size_t at, uint16_t value) {
  bytes[at] = static_cast<uint8_t>(value & 0xFF);
  bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

void PutLong(std::span<uint8_t> bytes, std::size_t at, uint32_t value) {
  PutWord(bytes, at, static_cast<uint16_t>(value & 0xFFFF));
  PutWord(bytes, at + 2, static_cast<uint16_t>(value >> 16));
}

// A 48-bit palmtop row held in the low 48 bits, column 0 at bit 47.
constexpr int RowBits = 48;
constexpr uint64_t IconColumnsShift = RowBits - WindowsLeftMargin - WindowsSide;
constexpr uint64_t MarginBits = (uint64_t{0x3F} << (RowBits - WindowsLeftMargin)) |
                                (uint64_t{0x3F} << (RowBits - PalmtopWidth));

}  // namespace

Check CheckWindowsIcon(std::span<const uint8_t> bytes) {
  if (bytes.size() != WindowsIconSize) return Refuse(MessageInvalidSize);
  if (WordAt(bytes, 0) != 0 || WordAt(bytes, 2) != 1) return Refuse(MessageInvalidFile);
  // The bitmap's layout holds 32 x 32 pixels and nothing else; other sizes
  // cannot be read from it.
  if (bytes[WidthOffset] != WindowsSide || bytes[HeightOffset] != WindowsSide)
    return Refuse(MessageInvalidFile);
  return Accept();
}

Check ConvertWindowsIcon(std::span<const uint8_t> bytes, const ConversionOptions& options,
                         PalmtopImage& image) {
  const Check check = CheckWindowsIcon(bytes);
  if (!check.ok()) return check;

  // Bit v: an opaque pixel of colour v turns black.
  uint32_t black = 0;
  for (int value = 0; value < ColourCount; ++value)
    black |= static_cast<uint32_t>(ColourBit(options, value)) << value;
  const uint32_t background = BackgroundBit(options) ? 0xFFFFFFFFu : 0;
  const uint64_t margins = BackgroundBit(options) ? MarginBits : 0;

  const auto bitmap = bytes.subspan(WindowsBitmapOffset, WindowsBitmapRowBytes * WindowsSide);
  const auto mask = bytes.subspan(WindowsMaskOffset, WindowsMaskRowBytes * WindowsSide);
  std::copy(IcnHeader.begin(), IcnHeader.end(), image.begin());
  for (std::size_t n = 0; n < WindowsSide; ++n) {  // n counts from the bottom row
    uint32_t colours = 0;                          // icon column 0 at bit 31
    const auto pairs = bitmap.subspan(n * WindowsBitmapRowBytes, WindowsBitmapRowBytes);
    for (std::size_t b = 0; b < WindowsBitmapRowBytes; ++b) {
      const uint32_t pair = pairs[b];  // high nibble: the left pixel
      const uint32_t two = (((black >> (pair >> 4)) & 1) << 1) | ((black >> (pair & 0x0F)) & 1);
      colours |= two << (30 - 2 * b);
    }
    const std::size_t m = n * WindowsMaskRowBytes;
    const uint32_t transparent = (uint32_t{mask[m]} << 24) | (uint32_t{mask[m + 1]} << 16) |
                                 (uint32_t{mask[m + 2]} << 8) | uint32_t{mask[m + 3]};
    const uint32_t icon = (colours & ~transparent) | (background & transparent);
    const uint64_t row = margins | (uint64_t{icon} << IconColumnsShift);
    const std::size_t at = PalmtopHeaderBytes + PalmtopRowBytes * (WindowsSide - 1 - n);
    for (std::size_t k = 0; k < PalmtopRowBytes; ++k)
      image[at + k] = static_cast<uint8_t>(row >> (RowBits - 8 * (k + 1)));
  }
  return check;
}

std::array<uint8_t, WindowsIconSize> MakeWindowsIcon(const WindowsPixels& pixels) {
  std::array<uint8_t, WindowsIconSize> file{};
  const std::span<uint8_t> out(file);
  constexpr uint32_t ImageOffset = 22;
  constexpr uint32_t ImageSize = WindowsIconSize - ImageOffset;
  // ICONDIR
  PutWord(out, 0, 0);
  PutWord(out, 2, 1);
  PutWord(out, 4, 1);
  // ICONDIRENTRY
  out[6] = WindowsSide;
  out[7] = WindowsSide;
  out[8] = ColourCount;
  out[9] = 0;
  PutWord(out, 10, 1);  // planes
  PutWord(out, 12, 4);  // bits per pixel
  PutLong(out, 14, ImageSize);
  PutLong(out, 18, ImageOffset);
  // BITMAPINFOHEADER: the height counts the colour bitmap and the mask.
  PutLong(out, 22, 40);
  PutLong(out, 26, WindowsSide);
  PutLong(out, 30, 2 * WindowsSide);
  PutWord(out, 34, 1);
  PutWord(out, 36, 4);
  PutLong(out, 38, 0);  // no compression
  PutLong(out, 42, (WindowsBitmapRowBytes + WindowsMaskRowBytes) * WindowsSide);
  PutLong(out, 46, 0);
  PutLong(out, 50, 0);
  PutLong(out, 54, ColourCount);
  PutLong(out, 58, 0);
  for (std::size_t k = 0; k < ColourCount; ++k) {  // stored B, G, R, 0
    out[62 + 4 * k] = StandardPalette[k].blue;
    out[62 + 4 * k + 1] = StandardPalette[k].green;
    out[62 + 4 * k + 2] = StandardPalette[k].red;
    out[62 + 4 * k + 3] = 0;
  }
  static_assert(62 + 4 * ColourCount == WindowsBitmapOffset);
  for (std::size_t n = 0; n < WindowsSide; ++n) {  // bottom row first
    const std::size_t y = WindowsSide - 1 - n;
    for (std::size_t x = 0; x < WindowsSide; ++x) {
      const auto value = static_cast<uint8_t>(pixels.colour[y][x] & 0x0F);
      uint8_t& pair = out[WindowsBitmapOffset + n * WindowsBitmapRowBytes + x / 2];
      pair = static_cast<uint8_t>(pair | (x % 2 == 0 ? value << 4 : value));
      if (pixels.transparent[y][x])
        out[WindowsMaskOffset + n * WindowsMaskRowBytes + x / 8] |=
            static_cast<uint8_t>(0x80 >> (x % 8));
    }
  }
  return file;
}

}  // namespace icons
