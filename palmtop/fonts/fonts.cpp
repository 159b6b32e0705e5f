/*
 * Finds a font by its id in a constant table, and cuts one glyph out of a font's packed bytes. The
 * glyph size comes from the font's width and height, so these must agree with the layout of the
 * bytes.
 */
#include "palmtop/fonts.h"

#include <algorithm>
#include <array>

#include "palmtop/fonts/font_data.h"

namespace palmtop {
namespace {

using font_data::kFirstCharacter;

constexpr std::array<Font, 3> kFonts{{
    {0x0808, 8, 8, font_data::kGlyphs8x8},
    {0x0A0B, 10, 11, font_data::kGlyphs10x11},
    {0x100C, 16, 12, font_data::kGlyphs16x12},
}};

constexpr size_t GlyphBytes(const Font& font) {
  return static_cast<size_t>(font.height) * static_cast<size_t>((font.width + 7) / 8);
}

// Large enough for the biggest glyph; characters below 20h show it.
constexpr std::array<uint8_t, 12 * 2> kBlank{};

}  // namespace

const Font* FindFont(uint16_t id) {
  for (const Font& font : kFonts) {
    if (font.id == id) return &font;
  }
  return nullptr;
}

std::span<const uint8_t> Glyph(const Font& font, uint8_t character) {
  const size_t size = GlyphBytes(font);
  if (character < kFirstCharacter) {
    return std::span<const uint8_t>(kBlank).first(std::min(size, kBlank.size()));
  }
  // For font 0A0Bh a glyph is 11 rows of 2 bytes, 22 in all, so "A" (41h) starts at 33 * 22 = 726.
  const size_t offset = static_cast<size_t>(character - kFirstCharacter) * size;
  if (offset + size > font.glyphs.size()) return {};  // a short table has no such glyph
  return font.glyphs.subspan(offset, size);
}

}  // namespace palmtop
