#pragma once
// The Windows icon files LOOKSEE reads: the standard icon file holding one
// 32 x 32 image of 16 colours, exactly 766 bytes. Only the reserved word, the
// type, the width and height bytes and the colour table (offset 62, 16
// entries of blue, green, red, 0) are consulted; the colour bitmap is always
// taken from offset 126 (32 rows of 16 bytes, bottom row first, high nibble
// left) and the transparency mask from offset 638 (32 rows of 4 bytes, bottom
// row first, set bit transparent). A pixel value is looked up in the icon's
// own table and taken as the nearest standard colour (NearestStandardColour),
// so for the standard table the value is the standard colour's position.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "icons/check.h"
#include "icons/colour_rule.h"
#include "icons/palmtop_icon.h"

namespace icons {

constexpr int WindowsSide = 32;
constexpr std::size_t WindowsIconSize = 766;
// How much a reader asks for, so that a longer file shows itself as such.
constexpr std::size_t WindowsReadLimit = 776;
constexpr std::size_t WindowsBitmapOffset = 126;
constexpr std::size_t WindowsMaskOffset = 638;
constexpr std::size_t WindowsBitmapRowBytes = 16;
constexpr std::size_t WindowsMaskRowBytes = 4;
// Where the 32 icon columns land in the 44-column palmtop image.
constexpr int WindowsLeftMargin = (PalmtopWidth - WindowsSide) / 2;

// Accepted for 766 bytes with reserved word 0, type 1 (an icon, not a
// cursor) and width and height bytes of 32. Refusals: MessageInvalidSize,
// MessageInvalidFile.
Check CheckWindowsIcon(std::span<const uint8_t> bytes);

// CheckWindowsIcon, and on acceptance `image` filled with the conversion:
// IcnHeader, then the 32 icon columns between 6-column margins, each pixel
// black or white by the colour rule of `options`, the icon's bottom row the
// image's bottom row. A refusal leaves `image` as it was.
Check ConvertWindowsIcon(std::span<const uint8_t> bytes, const ConversionOptions& options,
                         PalmtopImage& image);

// True when `bytes` is the 766-byte form laid out as its own headers say
// (one entry at offset 22 of 744 bytes, a 40-byte bitmap header of 32 x 64
// pixels at 4 bits, uncompressed, a table of 16 entries), so that
// ConvertWindowsIcon reads exactly the pixels a reader of any icon file
// (icon_file.h) takes from it, and converts them as PlaceImage does under
// InkColours.
bool IsPlainWindowsIcon(std::span<const uint8_t> bytes);

// A 32 x 32 picture of palette indices with transparency, top row first.
struct WindowsPixels {
  std::array<std::array<uint8_t, WindowsSide>, WindowsSide> colour{};    // 0..15
  std::array<std::array<bool, WindowsSide>, WindowsSide> transparent{};  // true: see-through
};

// The 766-byte icon file of `pixels`, with a full and valid header (one
// entry, 32 x 32, 16 colours, 1 plane, 4 bits, the 40-byte bitmap header with
// the doubled height) and the standard palette as its colour table.
// Transparent pixels keep the colour given for them in the colour bitmap.
std::array<uint8_t, WindowsIconSize> MakeWindowsIcon(const WindowsPixels& pixels);

}  // namespace icons
