#pragma once
// The palmtop icon file (".ICN"): exactly the graphics service's one-bit
// image of 44 x 32 pixels, 200 bytes. The eight header bytes are IcnHeader;
// then 32 rows of 6 bytes, top row first; pixel x of a row is bit 7 - x % 8 of
// byte x / 8, a set bit black. The low four bits of each row's sixth byte lie
// outside the image.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "icons/check.h"

namespace icons {

constexpr int PalmtopWidth = 44;
constexpr int PalmtopHeight = 32;
constexpr std::size_t PalmtopRowBytes = 6;
constexpr std::size_t PalmtopHeaderBytes = 8;
constexpr std::size_t PalmtopIconSize = PalmtopHeaderBytes + PalmtopRowBytes * PalmtopHeight;
// How much a reader asks for, so that a longer file shows itself as such.
constexpr std::size_t PalmtopReadLimit = 210;

constexpr std::array<uint8_t, PalmtopHeaderBytes> IcnHeader = {0x01, 0x00, 0x01, 0x00,
                                                               0x2C, 0x00, 0x20, 0x00};

// The 200 bytes of a palmtop icon, header included, as held in memory and
// handed to put-image unchanged.
using PalmtopImage = std::array<uint8_t, PalmtopIconSize>;

// Accepted for exactly 200 bytes beginning with IcnHeader; the pixel bytes
// are never refused. Refusals: MessageInvalidSize, MessageInvalidFile.
Check CheckPalmtopIcon(std::span<const uint8_t> bytes);
// CheckPalmtopIcon, and on acceptance the bytes copied into `image`. A
// refusal leaves `image` as it was.
Check ReadPalmtopIcon(std::span<const uint8_t> bytes, PalmtopImage& image);

// The 200 bytes of the file for `image`: IcnHeader, then its rows with the
// bits beyond column 43 cleared.
PalmtopImage WritePalmtopIcon(const PalmtopImage& image);

// True when pixel (x, y) is black; false outside 0..43 x 0..31.
constexpr bool PalmtopPixel(const PalmtopImage& image, int x, int y) {
  if (x < 0 || x >= PalmtopWidth || y < 0 || y >= PalmtopHeight) return false;
  const std::size_t at = PalmtopHeaderBytes + PalmtopRowBytes * static_cast<std::size_t>(y) +
                         static_cast<std::size_t>(x / 8);
  return (image[at] >> (7 - x % 8)) & 1;
}

// Sets or clears pixel (x, y); ignored outside the image.
void SetPalmtopPixel(PalmtopImage& image, int x, int y, bool black);

// An image with the header and every pixel clear.
PalmtopImage BlankPalmtopImage();

}  // namespace icons
