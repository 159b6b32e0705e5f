#pragma once
// The device-independent bitmap shared by BMP files and icon images: its
// header, colour table and rows. Used by picture.cpp and icon_file.cpp only.

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "icons/rgba.h"

namespace icons::dib {

struct Layout {
  int32_t width = 0;
  int32_t height = 0;  // of the image (an icon's header height halved)
  bool topDown = false;
  int16_t bits = 0;
  int16_t palette = 0;              // entries of the colour table read
  uint32_t compression = 0;         // as the header says: 0 none, 1 RLE8, 2 RLE4, 3 or 6 fields
  std::array<uint32_t, 4> masks{};  // red, green, blue, alpha (16 and 32 bits)
  std::array<RgbaPixel, 256> colours{};  // opaque; entries past the table black
  std::size_t tableEnd = 0;  // header, masks and colour table: where an icon's rows start
};

// Reads the header at the start of `bytes` (which run to the end of the
// image's bytes) and its colour table. `icon`: the header's height counts a
// mask as well, and the core header is not allowed. On refusal, `why` is the
// rest of a sentence about the image ("has 2 bits per pixel").
bool ReadLayout(std::span<const uint8_t> bytes, bool icon, Layout& layout, std::string& why);

// True for run-length pixels (8 or 4 bits, BMP files only): their bytes run
// to the end of the file, decoded by DecodeRunLength instead of Decode.
bool RunLength(const Layout& layout);
// The pixels of run-length `data`; runs that reach past a row or the
// picture are cut there, and pixels no run reaches take colour 0.
void DecodeRunLength(const Layout& layout, std::span<const uint8_t> data, RgbaImage& image);

// The bytes of one row of `layout`'s pixels, padded to 4 bytes, and of one
// row of an icon's mask.
uint64_t RowBytes(const Layout& layout);
uint64_t MaskRowBytes(const Layout& layout);

// The pixels from `rows` (RowBytes x height bytes, checked by the caller),
// then the mask from `mask` when not empty (set bit: transparent) unless
// 32-bit alpha is in use.
void Decode(const Layout& layout, std::span<const uint8_t> rows, std::span<const uint8_t> mask,
            RgbaImage& image);

}  // namespace icons::dib
