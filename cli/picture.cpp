#include "cli/picture.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <csetjmp>

namespace cli {

void Bitmap::Set(int x, int y, bool black) {
  if (x < 0 || y < 0 || x >= width || y >= height) return;
  ink[static_cast<std::size_t>(y) * width + x] = black ? 1 : 0;
}

void Bitmap::Fill(int x, int y, int w, int h, bool black) {
  for (int j = std::max(y, 0); j < std::min(y + h, height); ++j)
    for (int i = std::max(x, 0); i < std::min(x + w, width); ++i)
      ink[static_cast<std::size_t>(j) * width + i] = black ? 1 : 0;
}

namespace {

void Blit(Bitmap& to, int x0, int y0, const icons::PalmtopImage& image, int scale) {
  for (int y = 0; y < icons::PalmtopHeight; ++y)
    for (int x = 0; x < icons::PalmtopWidth; ++x)
      if (icons::PalmtopPixel(image, x, y)) to.Fill(x0 + x * scale, y0 + y * scale, scale, scale);
}

// Everything libpng needs lives here, so that the frame holding setjmp has
// no object with a destructor.
struct PngSink {
  std::vector<uint8_t>* out = nullptr;
};

void Append(png_structp png, png_bytep data, png_size_t size) {
  auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
  sink->out->insert(sink->out->end(), data, data + size);
}

void NoFlush(png_structp) {}

bool WritePng(PngSink* sink, int width, int height, png_bytepp rows) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, sink, Append, NoFlush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 1,
               PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

// The 5 x 7 font of the sheet: capitals, digits and the other characters of
// DOS names, one string per row, '#' for ink.
struct Glyph {
  char c;
  std::array<const char*, 7> rows;
};

// clang-format off
constexpr Glyph Glyphs[] = {
  {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
  {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
  {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
  {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
  {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
  {'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
  {'G', {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####"}},
  {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
  {'I', {".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."}},
  {'J', {"..###", "...#.", "...#.", "...#.", "...#.", "#..#.", ".##.."}},
  {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
  {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
  {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
  {'N', {"#...#", "#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#"}},
  {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
  {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
  {'Q', {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"}},
  {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
  {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
  {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
  {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
  {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
  {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "#.#.#", ".#.#."}},
  {'X', {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"}},
  {'Y', {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."}},
  {'Z', {"#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"}},
  {'0', {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}},
  {'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}},
  {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
  {'3', {"#####", "...#.", "..#..", "...#.", "....#", "#...#", ".###."}},
  {'4', {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}},
  {'5', {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."}},
  {'6', {"..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."}},
  {'7', {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."}},
  {'8', {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."}},
  {'9', {".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."}},
  {'.', {".....", ".....", ".....", ".....", ".....", ".##..", ".##.."}},
  {'-', {".....", ".....", ".....", "#####", ".....", ".....", "....."}},
  {'_', {".....", ".....", ".....", ".....", ".....", ".....", "#####"}},
  {'~', {".....", ".....", ".#...", "#.#.#", "...#.", ".....", "....."}},
  {'!', {"..#..", "..#..", "..#..", "..#..", "..#..", ".....", "..#.."}},
  {'#', {".#.#.", ".#.#.", "#####", ".#.#.", "#####", ".#.#.", ".#.#."}},
  {'$', {"..#..", ".####", "#.#..", ".###.", "..#.#", "####.", "..#.."}},
  {'%', {"##...", "##..#", "...#.", "..#..", ".#...", "#..##", "...##"}},
  {'&', {".##..", "#..#.", "#.#..", ".#...", "#.#.#", "#..#.", ".##.#"}},
  {'\'', {"..#..", "..#..", ".#...", ".....", ".....", ".....", "....."}},
  {'(', {"...#.", "..#..", ".#...", ".#...", ".#...", "..#..", "...#."}},
  {')', {".#...", "..#..", "...#.", "...#.", "...#.", "..#..", ".#..."}},
  {'@', {".###.", "#...#", "#.###", "#.#.#", "#.###", "#....", ".###."}},
  {'^', {"..#..", ".#.#.", "#...#", ".....", ".....", ".....", "....."}},
  {'`', {".#...", "..#..", "...#.", ".....", ".....", ".....", "....."}},
  {'{', {"...#.", "..#..", "..#..", ".#...", "..#..", "..#..", "...#."}},
  {'}', {".#...", "..#..", "..#..", "...#.", "..#..", "..#..", ".#..."}},
  {' ', {".....", ".....", ".....", ".....", ".....", ".....", "....."}},
};
constexpr Glyph Unknown =
  {'?', {"#####", "#...#", "#...#", "#...#", "#...#", "#...#", "#####"}};
// clang-format on

const Glyph& GlyphOf(char c) {
  const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const Glyph& glyph : Glyphs)
    if (glyph.c == upper) return glyph;
  return Unknown;
}

constexpr int GlyphAdvance = 6;
constexpr std::size_t NameRoom = 12;  // an 8.3 name

}  // namespace

Bitmap IconBitmap(const icons::PalmtopImage& image, int scale) {
  Bitmap bitmap(icons::PalmtopWidth * scale, icons::PalmtopHeight * scale);
  Blit(bitmap, 0, 0, image, scale);
  return bitmap;
}

std::vector<uint8_t> EncodePng(const Bitmap& bitmap) {
  const std::size_t stride = (static_cast<std::size_t>(bitmap.width) + 7) / 8;
  // PNG greyscale: a set bit is white, so ink is a clear bit.
  std::vector<uint8_t> data(stride * static_cast<std::size_t>(bitmap.height), 0xFF);
  std::vector<png_bytep> rows(static_cast<std::size_t>(bitmap.height));
  for (int y = 0; y < bitmap.height; ++y) {
    uint8_t* row = data.data() + stride * static_cast<std::size_t>(y);
    rows[static_cast<std::size_t>(y)] = row;
    for (int x = 0; x < bitmap.width; ++x)
      if (bitmap.at(x, y)) row[x / 8] = static_cast<uint8_t>(row[x / 8] & ~(0x80 >> (x % 8)));
  }
  std::vector<uint8_t> out;
  PngSink sink{&out};
  if (!WritePng(&sink, bitmap.width, bitmap.height, rows.data())) return {};
  return out;
}

int DrawSheetText(Bitmap& bitmap, int x, int y, std::string_view text, int scale) {
  int pen = x;
  for (const char c : text) {
    const Glyph& glyph = GlyphOf(c);
    for (int row = 0; row < 7; ++row)
      for (int col = 0; col < 5; ++col)
        if (glyph.rows[static_cast<std::size_t>(row)][col] == '#')
          bitmap.Fill(pen + col * scale, y + row * scale, scale, scale);
    pen += GlyphAdvance * scale;
  }
  return pen - x;
}

Bitmap ContactSheet(std::span<const SheetIcon> icons, int columns, int scale) {
  const int count = static_cast<int>(icons.size());
  const int rows = std::max(1, (count + columns - 1) / columns);
  const int across = std::min(std::max(count, 1), columns);
  Bitmap sheet((across * SheetCellWidth + 1) * scale, (rows * SheetCellHeight + 1) * scale);
  for (int i = 0; i <= across; ++i) sheet.Fill(i * SheetCellWidth * scale, 0, scale, sheet.height);
  for (int j = 0; j <= rows; ++j) sheet.Fill(0, j * SheetCellHeight * scale, sheet.width, scale);

  for (int i = 0; i < count; ++i) {
    const SheetIcon& icon = icons[static_cast<std::size_t>(i)];
    const int cellX = (i % columns) * SheetCellWidth;
    const int cellY = (i / columns) * SheetCellHeight;
    Blit(sheet, (cellX + (SheetCellWidth - icons::PalmtopWidth) / 2) * scale, (cellY + 3) * scale,
         icon.image, scale);
    std::string name = icon.name;
    if (name.size() > NameRoom) name = name.substr(0, NameRoom - 1) + "~";
    const int width = static_cast<int>(name.size()) * GlyphAdvance - 1;
    DrawSheetText(sheet, (cellX + (SheetCellWidth - width) / 2) * scale,
                  (cellY + 3 + icons::PalmtopHeight + 5) * scale, name, scale);
  }
  return sheet;
}

}  // namespace cli
