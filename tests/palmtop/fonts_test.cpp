#include "palmtop/fonts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace palmtop {
namespace {

constexpr uint16_t kIds[] = {0x0808, 0x0A0B, 0x100C};

int Stride(const Font& font) {
  return (font.width + 7) / 8;
}

// Every pixel of the cell, and the padding bits after the last column (which
// must stay clear so that a renderer may copy whole bytes).
bool Pixel(const Font& font, std::span<const uint8_t> glyph, int x, int y) {
  return (glyph[static_cast<size_t>(y * Stride(font) + x / 8)] >> (7 - x % 8)) & 1;
}

std::string Picture(const Font& font, std::span<const uint8_t> glyph) {
  std::string out;
  for (int y = 0; y < font.height; ++y) {
    for (int x = 0; x < font.width; ++x) out += Pixel(font, glyph, x, y) ? '#' : '.';
    out += '\n';
  }
  return out;
}

TEST(FontsTest, FindsOnlyTheThreeFonts) {
  for (uint16_t id : kIds) {
    const Font* font = FindFont(id);
    ASSERT_NE(font, nullptr) << std::hex << id;
    EXPECT_EQ(font->id, id);
    EXPECT_EQ(font->width, id >> 8);
    EXPECT_EQ(font->height, id & 0xFF);
    EXPECT_EQ(font->glyphs.size(),
              size_t{224} * static_cast<std::size_t>(font->height * Stride(*font)));
  }
  for (uint16_t id : std::initializer_list<uint16_t>{0x0000, 0x0808 + 1, 0x0B0A, 0x0A0C, 0x0C10,
                                                     0x1010, 0xFFFF}) {
    EXPECT_EQ(FindFont(id), nullptr) << std::hex << id;
  }
}

TEST(FontsTest, GlyphsLieInTheTableAndKeepToTheCell) {
  for (uint16_t id : kIds) {
    const Font& font = *FindFont(id);
    const size_t size = static_cast<size_t>(font.height * Stride(font));
    for (int c = 0; c < 256; ++c) {
      auto glyph = Glyph(font, static_cast<uint8_t>(c));
      ASSERT_EQ(glyph.size(), size) << std::hex << id << " " << c;
      if (c >= 0x20) {
        EXPECT_GE(glyph.data(), font.glyphs.data());
        EXPECT_LE(glyph.data() + size, font.glyphs.data() + font.glyphs.size());
      }
      for (int y = 0; y < font.height; ++y) {
        for (int x = font.width; x < Stride(font) * 8; ++x) {
          EXPECT_FALSE(Pixel(font, glyph, x, y)) << std::hex << id << " " << c << " x" << x;
        }
      }
    }
  }
}

TEST(FontsTest, ControlCharactersAndSpaceAreBlankAndTheRestHaveInk) {
  for (uint16_t id : kIds) {
    const Font& font = *FindFont(id);
    for (int c = 0; c < 0x7F; ++c) {
      bool ink = false;
      for (uint8_t byte : Glyph(font, static_cast<uint8_t>(c))) ink |= byte != 0;
      EXPECT_EQ(ink, c > 0x20) << std::hex << id << " " << c;
    }
  }
}

// DBh all of the cell, DCh the lower and DFh the upper part (split row 4, 6,
// 6), DDh the left and DEh the right half: exactly, so that icons drawn from
// them tile without gaps.
TEST(FontsTest, BlockCharactersFillTheirCellExactly) {
  struct Case {
    uint16_t id;
    int split;
  };
  for (auto [id, split] : {Case{0x0808, 4}, Case{0x0A0B, 6}, Case{0x100C, 6}}) {
    const Font& font = *FindFont(id);
    const int half = font.width / 2;
    struct Block {
      uint8_t character;
      bool (*inside)(int x, int y, int split, int half);
    };
    const Block blocks[] = {
        {0xDB, [](int, int, int, int) { return true; }},
        {0xDC, [](int, int y, int s, int) { return y >= s; }},
        {0xDF, [](int, int y, int s, int) { return y < s; }},
        {0xDD, [](int x, int, int, int h) { return x < h; }},
        {0xDE, [](int x, int, int, int h) { return x >= h; }},
    };
    for (const Block& block : blocks) {
      auto glyph = Glyph(font, block.character);
      std::string want;
      for (int y = 0; y < font.height; ++y) {
        for (int x = 0; x < font.width; ++x) want += block.inside(x, y, split, half) ? '#' : '.';
        want += '\n';
      }
      EXPECT_EQ(Picture(font, glyph), want) << std::hex << id << " " << int{block.character};
    }
  }
}

// A box-drawing character reaches the edge of its cell exactly where it has
// an arm, so that frames join and nothing sticks out.
TEST(FontsTest, BoxDrawingReachesTheEdgesOfItsArms) {
  // Arms up, down, left, right of B3h..DAh (1 single, 2 double).
  constexpr const char* kArms[] = {"1100", "1110", "1120", "2210", "0210", "0120", "2220", "2200",
                                   "0220", "2020", "2010", "1020", "0110", "1001", "1011", "0111",
                                   "1101", "0011", "1111", "1102", "2201", "2002", "0202", "2022",
                                   "0222", "2202", "0022", "2222", "1022", "2011", "0122", "0211",
                                   "2001", "1002", "0102", "0201", "2211", "1122", "1010", "0101"};
  for (uint16_t id : kIds) {
    const Font& font = *FindFont(id);
    for (int i = 0; i < 40; ++i) {
      const uint8_t c = static_cast<uint8_t>(0xB3 + i);
      auto glyph = Glyph(font, c);
      // A double line shows as two strokes, a single one as one.
      auto strokes = [&](int x0, int y0, int dx, int dy, int n) {
        int runs = 0;
        for (int k = 0; k < n; ++k) {
          bool on = Pixel(font, glyph, x0 + k * dx, y0 + k * dy);
          bool before = k > 0 && Pixel(font, glyph, x0 + (k - 1) * dx, y0 + (k - 1) * dy);
          runs += on && !before;
        }
        return runs;
      };
      const int w = font.width, h = font.height;
      const int edges[4] = {strokes(0, 0, 1, 0, w), strokes(0, h - 1, 1, 0, w),
                            strokes(0, 0, 0, 1, h), strokes(w - 1, 0, 0, 1, h)};
      for (int arm = 0; arm < 4; ++arm) {
        EXPECT_EQ(edges[arm], kArms[i][arm] - '0')
            << std::hex << id << " " << int{c} << " arm " << arm << "\n"
            << Picture(font, glyph);
      }
    }
  }
}

// Text in the 10 x 11 font keeps a blank column on either side of each glyph,
// so that words do not run together.
TEST(FontsTest, TenByElevenLettersLeaveGaps) {
  const Font& font = *FindFont(0x0A0B);
  for (int c = 0x21; c < 0x7F; ++c) {
    if (c == '_') continue;  // underlines join from cell to cell
    auto glyph = Glyph(font, static_cast<uint8_t>(c));
    for (int y = 0; y < font.height; ++y) {
      EXPECT_FALSE(Pixel(font, glyph, 0, y)) << char(c) << "\n" << Picture(font, glyph);
      EXPECT_FALSE(Pixel(font, glyph, 9, y)) << char(c) << "\n" << Picture(font, glyph);
    }
  }
}

}  // namespace
}  // namespace palmtop
