#pragma once
// The glyph tables written by tools/fontgen/fontgen.py (font_data.cpp).

#include <array>
#include <cstdint>

namespace palmtop::font_data {

inline constexpr int kFirstCharacter = 0x20;
inline constexpr int kCharacters = 0x100 - kFirstCharacter;

// Glyph after glyph from 20h; rows of (width + 7) / 8 bytes, top row first.
extern const std::array<uint8_t, kCharacters * 8> kGlyphs8x8;
extern const std::array<uint8_t, kCharacters * 11 * 2> kGlyphs10x11;
extern const std::array<uint8_t, kCharacters * 12 * 2> kGlyphs16x12;

}  // namespace palmtop::font_data
