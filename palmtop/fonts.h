#pragma once
// The graphics service's three fonts, code page 437 from 20h to FFh.

#include <cstdint>
#include <span>

namespace palmtop {

struct Font {
  uint16_t id;  // cell width high, cell height low
  int width;
  int height;
  // One glyph per character from 20h; each row is `(width + 7) / 8` bytes,
  // most significant bit leftmost.
  std::span<const uint8_t> glyphs;
};

// nullptr for an id the service does not have (only 0808h, 0A0Bh, 100Ch).
const Font* FindFont(uint16_t id);

// The rows of one glyph; characters below 20h show as blanks.
std::span<const uint8_t> Glyph(const Font& font, uint8_t character);

}  // namespace palmtop
