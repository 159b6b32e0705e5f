#pragma once
// Pictures of any size read from PNG, BMP and PBM files, as one plain record
// of straight (not premultiplied) 8-bit RGBA pixels. Every reader takes the
// whole file's bytes, never reads outside them, and refuses with a message
// that says what it found; a refusal leaves the output picture as it was.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "icons/check.h"
#include "icons/rgba.h"

namespace icons {

// What a file's first bytes say it is. A Windows icon (type 1) and a cursor
// (type 2) begin with a reserved word of 0; the others by their signatures
// ("\x89PNG", "BM", "P1"/"P4").
constexpr int16_t KindUnknown = 0;
constexpr int16_t KindIcon = 1;
constexpr int16_t KindCursor = 2;
constexpr int16_t KindPng = 3;
constexpr int16_t KindBmp = 4;
constexpr int16_t KindPbm = 5;
int16_t FileKind(std::span<const uint8_t> bytes);

// PNG of any colour type and bit depth (libpng), transparency included: a
// tRNS chunk or an alpha channel; 16-bit samples are brought to 8 bits.
Verdict ReadPng(std::span<const uint8_t> bytes, RgbaImage& image);

// BMP with a core (12-byte) or Windows (40-byte and longer) header, 1, 4, 8,
// 16, 24 or 32 bits per pixel, uncompressed or with bit fields, bottom-up or
// top-down, or run-length coded (RLE8, RLE4; bottom-up). 32-bit pixels carry
// alpha (the fourth byte of uncompressed pixels, the alpha mask's bits of
// bit-field ones) when it is non-zero in some pixel; a picture whose alpha
// is 0 everywhere is opaque.
Verdict ReadBmp(std::span<const uint8_t> bytes, RgbaImage& image);

// PBM, binary (P4, as the palmtop's 640 x 200 screenshots are) or plain
// (P1); the first image of the file. A 1 bit is opaque black, a 0 bit opaque
// white.
Verdict ReadPbm(std::span<const uint8_t> bytes, RgbaImage& image);

// The reader FileKind names, for PNG, BMP and PBM. Anything else is refused
// with MessageNotAPicture.
Verdict ReadPicture(std::span<const uint8_t> bytes, RgbaImage& image);

inline constexpr std::string_view MessageNotAPicture = "not a PNG, BMP or PBM picture";

// The w x h part of `image` whose top left pixel is (x, y); parts outside
// `image` are transparent.
RgbaImage CropImage(const RgbaImage& image, int32_t x, int32_t y, int32_t w, int32_t h);

}  // namespace icons
