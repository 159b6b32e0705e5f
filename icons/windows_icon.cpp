/*
 * Checks, converts and builds 766-byte Windows icon files at fixed offsets. A conversion first
 * passes the size and header check, then reduces the icon's colour table to one bit per pixel
 * value, and finally joins each 32-pixel row with its mask and margins in a 64-bit integer before
 * cutting it into bytes. The plain-layout test compares the headers with the same offsets, and the
 * builder writes headers that pass it. No state is kept between calls.
 */
#include "icons/windows_icon.h"

#include <algorithm>

#include "icons/icon_records.h"
#include "icons/ink.h"

namespace icons {

namespace {

// The 766-byte form: the head, its one entry, the bitmap header, then the
// 16-entry colour table right before the colour bitmap.
constexpr std::size_t EntryOffset = sizeof(IconDirRecord);
constexpr std::size_t InfoOffset = EntryOffset + sizeof(IconDirEntryRecord);
constexpr std::size_t TableOffset = InfoOffset + sizeof(BitmapInfoRecord);
// 6 + 16 + 40 + 16 x 4 = 126: the records must have exactly their file sizes, without padding, or
// the offsets built from sizeof would point at the wrong bytes.
static_assert(TableOffset + ColourCount * sizeof(RgbQuadRecord) == WindowsBitmapOffset);

// A 48-bit palmtop row held in the low 48 bits, column 0 at bit 47.
constexpr int RowBits = 48;
// 48 - 6 - 32 = 10, so icon column 0, bit 31 of a 32-bit row, moves to bit 41, just below the six
// left margin bits.
constexpr uint64_t IconColumnsShift = RowBits - WindowsLeftMargin - WindowsSide;
// Bits 47 to 42 are the left margin and bits 9 to 4 the right one. The low four bits lie outside
// the 44-column image and stay 0 even when the background bit is set.
constexpr uint64_t MarginBits = (uint64_t{0x3F} << (RowBits - WindowsLeftMargin)) |
                                (uint64_t{0x3F} << (RowBits - PalmtopWidth));

}  // namespace

Check CheckWindowsIcon(std::span<const uint8_t> bytes) {
  // Comes first because the fixed offsets used after it, here and in the callers, reach up to the
  // last of the 766 bytes.
  if (bytes.size() != WindowsIconSize) return Refuse(MessageInvalidSize);
  const auto head = LoadRecord<IconDirRecord>(bytes, 0);
  if (head.reserved != 0 || head.type != 1) return Refuse(MessageInvalidFile);
  // The bitmap's layout holds 32 x 32 pixels and nothing else; other sizes
  // cannot be read from it.
  const auto entry = LoadRecord<IconDirEntryRecord>(bytes, EntryOffset);
  if (entry.width != WindowsSide || entry.height != WindowsSide) return Refuse(MessageInvalidFile);
  return Accept();
}

bool IsPlainWindowsIcon(std::span<const uint8_t> bytes) {
  if (!CheckWindowsIcon(bytes).ok()) return false;
  const auto head = LoadRecord<IconDirRecord>(bytes, 0);
  const auto entry = LoadRecord<IconDirEntryRecord>(bytes, EntryOffset);
  const auto info = LoadRecord<BitmapInfoRecord>(bytes, InfoOffset);
  // The bitmap height of 64 covers colour rows and mask rows together. At 4 bits a clrUsed of 0
  // stands for the full 16 entries, so it is as plain as 16.
  return head.count == 1 && entry.imageOffset == InfoOffset &&
         entry.bytesInRes == WindowsIconSize - InfoOffset &&
         info.size == sizeof(BitmapInfoRecord) && info.width == WindowsSide &&
         info.height == 2 * WindowsSide && info.bitCount == 4 && info.compression == 0 &&
         (info.clrUsed == 0 || info.clrUsed == ColourCount);
}

namespace {

// The standard colour that the icon's own colour table gives `value`.
int StandardColourOf(std::span<const uint8_t> bytes, int value) {
  const auto quad = LoadRecord<RgbQuadRecord>(
      bytes, TableOffset + static_cast<std::size_t>(value & 0x0F) * sizeof(RgbQuadRecord));
  return NearestStandardColour({quad.red, quad.green, quad.blue});
}

}  // namespace

Check ConvertWindowsIcon(std::span<const uint8_t> bytes, const ConversionOptions& options,
                         PalmtopImage& image) {
  const Check check = CheckWindowsIcon(bytes);
  if (!check.ok()) return check;

  // Bit v: an opaque pixel of value v turns black, by the standard colour
  // its own table gives it.
  uint32_t black = 0;
  // Settling the 16 table entries once leaves a single bit test per pixel in the row loop.
  for (int value = 0; value < ColourCount; ++value)
    black |= static_cast<uint32_t>(ColourBit(options, StandardColourOf(bytes, value))) << value;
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
      // A byte 0x3A holds a left pixel of value 3 and a right one of value 10: bit 3 of `black`
      // goes to bit 1 and bit 10 to bit 0.
      const uint32_t two = (((black >> (pair >> 4)) & 1) << 1) | ((black >> (pair & 0x0F)) & 1);
      colours |= two << (30 - 2 * b);
    }
    const std::size_t m = n * WindowsMaskRowBytes;
    // The first mask byte goes on top so that column 0 is at bit 31 here too and the two words can
    // be combined bit by bit.
    const uint32_t transparent = (uint32_t{mask[m]} << 24) | (uint32_t{mask[m + 1]} << 16) |
                                 (uint32_t{mask[m + 2]} << 8) | uint32_t{mask[m + 3]};
    const uint32_t icon = (colours & ~transparent) | (background & transparent);
    const uint64_t row = margins | (uint64_t{icon} << IconColumnsShift);
    // Row n = 0 of the file becomes row 31 of the image, which runs from the top down.
    const std::size_t at = PalmtopHeaderBytes + PalmtopRowBytes * (WindowsSide - 1 - n);
    for (std::size_t k = 0; k < PalmtopRowBytes; ++k)
      image[at + k] = static_cast<uint8_t>(row >> (RowBits - 8 * (k + 1)));
  }
  return check;
}

std::array<uint8_t, WindowsIconSize> MakeWindowsIcon(const WindowsPixels& pixels) {
  // The zero filling matters: the pixel loop only ORs nibbles and mask bits into these bytes.
  std::array<uint8_t, WindowsIconSize> file{};
  const std::span<uint8_t> out(file);
  // 766 - 22 = 744 bytes: 40 of header, 64 of table, 512 of colours and 128 of mask.
  constexpr uint32_t ImageSize = WindowsIconSize - InfoOffset;
  StoreRecord(out, 0, IconDirRecord{.reserved = 0, .type = 1, .count = 1});
  StoreRecord(out, EntryOffset,
              IconDirEntryRecord{.width = WindowsSide,
                                 .height = WindowsSide,
                                 .colourCount = ColourCount,
                                 .reserved = 0,
                                 .planes = 1,
                                 .bitCount = 4,
                                 .bytesInRes = ImageSize,
                                 .imageOffset = InfoOffset});
  // The bitmap header's height counts the colour bitmap and the mask.
  StoreRecord(
      out, InfoOffset,
      BitmapInfoRecord{.size = sizeof(BitmapInfoRecord),
                       .width = WindowsSide,
                       .height = 2 * WindowsSide,
                       .planes = 1,
                       .bitCount = 4,
                       .compression = 0,
                       .sizeImage = (WindowsBitmapRowBytes + WindowsMaskRowBytes) * WindowsSide,
                       .xPelsPerMeter = 0,
                       .yPelsPerMeter = 0,
                       .clrUsed = ColourCount,
                       .clrImportant = 0});
  for (std::size_t k = 0; k < ColourCount; ++k)
    StoreRecord(out, TableOffset + k * sizeof(RgbQuadRecord),
                RgbQuadRecord{.blue = StandardPalette[k].blue,
                              .green = StandardPalette[k].green,
                              .red = StandardPalette[k].red,
                              .reserved = 0});
  for (std::size_t n = 0; n < WindowsSide; ++n) {  // bottom row first
    const std::size_t y = WindowsSide - 1 - n;
    for (std::size_t x = 0; x < WindowsSide; ++x) {
      // A value above 15 would otherwise spill into the neighbouring pixel's nibble.
      const auto value = static_cast<uint8_t>(pixels.colour[y][x] & 0x0F);
      uint8_t& pair = out[WindowsBitmapOffset + n * WindowsBitmapRowBytes + x / 2];
      // x = 10 lands in the high nibble of byte 5 of its row, and its mask bit is 0x80 >> 2 = 0x20
      // in byte 1.
      pair = static_cast<uint8_t>(pair | (x % 2 == 0 ? value << 4 : value));
      if (pixels.transparent[y][x])
        out[WindowsMaskOffset + n * WindowsMaskRowBytes + x / 8] |=
            static_cast<uint8_t>(0x80 >> (x % 8));
    }
  }
  return file;
}

}  // namespace icons
