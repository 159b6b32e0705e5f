#pragma once
// One-bit pictures for a PC: palmtop icons enlarged, contact sheets, and
// their PNG encoding.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "icons/palmtop_icon.h"

namespace cli {

struct Bitmap {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> ink;  // width * height, 1 = black

  Bitmap() = default;
  Bitmap(int w, int h) : width(w), height(h), ink(static_cast<std::size_t>(w) * h, 0) {}
  bool at(int x, int y) const { return ink[static_cast<std::size_t>(y) * width + x] != 0; }
  // Ignores points outside the picture.
  void Set(int x, int y, bool black = true);
  void Fill(int x, int y, int w, int h, bool black = true);
};

// The icon's 44 x 32 pixels, each a `scale` x `scale` block.
Bitmap IconBitmap(const icons::PalmtopImage& image, int scale);

// A one-bit greyscale PNG (black ink on white), or empty when libpng failed.
std::vector<uint8_t> EncodePng(const Bitmap& bitmap);

struct SheetIcon {
  std::string name;  // shown under the icon, in capitals as DOS shows it
  icons::PalmtopImage image;
};

// Geometry of a sheet cell at scale 1: the icon at the top, centred, with
// its name below in a 5 x 7 font.
constexpr int SheetCellWidth = 76;       // 12 characters of 6 pixels and a margin
constexpr int SheetCellHeight = 50;      // margin, icon, gap, name, margin
constexpr int SheetColumnsDefault = 11;  // as the gallery's grid

// The icons in `columns` columns, row by row, each cell framed by a
// one-pixel rule, everything at `scale`.
Bitmap ContactSheet(std::span<const SheetIcon> icons, int columns, int scale);

// Draws `text` with its top left at (x, y) in the sheet's 5 x 7 font, each
// character 6 pixels apart, at `scale`. Characters without a glyph are
// drawn as a box. Answers the width drawn.
int DrawSheetText(Bitmap& bitmap, int x, int y, std::string_view text, int scale);

}  // namespace cli
