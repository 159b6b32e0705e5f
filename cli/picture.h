#pragma once
// One-bit pictures for a PC: palmtop icons enlarged, contact sheets, and
// their PNG encoding.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "icons/colour_rule.h"
#include "icons/palmtop_icon.h"

namespace cli {

using icons::Rgb;

struct Bitmap {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> ink;  // width * height, 1 = black

  Bitmap() = default;
  Bitmap(int w, int h) : width(w), height(h), ink(Index(0, h), 0) {}
  bool at(int x, int y) const { return ink[Index(x, y)] != 0; }
  // Where (x, y) is in `ink`; both are within the picture.
  std::size_t Index(int x, int y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
           static_cast<std::size_t>(x);
  }
  // Ignores points outside the picture.
  void Set(int x, int y, bool black = true);
  void Fill(int x, int y, int w, int h, bool black = true);
};

// The icon's 44 x 32 pixels, each a `scale` x `scale` block.
Bitmap IconBitmap(const icons::PalmtopImage& image, int scale);
// The same into `bitmap`, whose storage is kept from one icon to the next.
void DrawIconBitmap(const icons::PalmtopImage& image, int scale, Bitmap& bitmap);

// How the two levels of a picture look: black ink on white, or the
// palmtop's screen (dark olive ink on its grey-green glass).
enum class Inks : uint8_t { BlackOnWhite, Lcd };
constexpr Rgb LcdInk = {0x30, 0x38, 0x10};
constexpr Rgb LcdGlass = {0xA0, 0xA8, 0xA0};

// One-bit PNG pictures: greyscale for BlackOnWhite, a two-colour palette for
// Lcd. The compressors and buffers are kept from one picture to the next, so
// a worker's encoder makes any number of small pictures without going to the
// heap; not shared between threads.
class PngEncoder {
 public:
  PngEncoder();
  ~PngEncoder();
  PngEncoder(const PngEncoder&) = delete;
  PngEncoder& operator=(const PngEncoder&) = delete;

  // The file's bytes, valid until the next call; empty when the compressor
  // failed.
  std::span<const uint8_t> Encode(const Bitmap& bitmap, Inks inks);

 private:
  struct Compressor;
  std::unique_ptr<Compressor> small_;  // for pictures of a few kilobytes
  std::unique_ptr<Compressor> large_;  // made at the first large picture
  std::vector<uint8_t> rows_;          // filter byte and packed pixels, per row
  std::vector<uint8_t> file_;
};

// A PNG of `bitmap` made by a fresh encoder.
std::vector<uint8_t> EncodePng(const Bitmap& bitmap, Inks inks = Inks::BlackOnWhite);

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

// A sheet's picture is at most this many pixels each way (what common
// picture readers take); more icons go on further pages.
constexpr int SheetSideLimit = 16000;

// How a sheet of `count` icons is laid out: cells per row, rows per page,
// and pages, each page at most SheetSideLimit pixels each way.
struct SheetLayout {
  int columns = 0;
  int rowsPerPage = 0;
  int pages = 0;
  std::size_t iconsPerPage() const {
    return static_cast<std::size_t>(columns) * static_cast<std::size_t>(rowsPerPage);
  }
};

// The most cells of a row, or rows of a page, that fit at `scale`.
constexpr int SheetCellsThatFit(int cellSide, int scale) {
  return (SheetSideLimit / scale - 1) / cellSide;
}

// The layout for `count` icons in `columns` columns at `scale`. `fit`: fewer
// columns when that many do not fit across. False, and `layout` untouched,
// when they do not fit and `fit` is false.
bool PlanSheet(std::size_t count, int columns, int scale, bool fit, SheetLayout& layout);

// One-bit PNG pictures written a row at a time, so that a picture of any
// size takes the memory of one row and of the compressed file.
class PngRowEncoder {
 public:
  PngRowEncoder();
  ~PngRowEncoder();
  PngRowEncoder(const PngRowEncoder&) = delete;
  PngRowEncoder& operator=(const PngRowEncoder&) = delete;

  bool Begin(int width, int height, Inks inks);
  // One row of `width` pixels, 1 = ink, given `times` times.
  bool AddRow(std::span<const uint8_t> ink, int times = 1);
  // The file's bytes, valid until the next Begin; empty when the compressor
  // failed or the rows were not all given.
  std::span<const uint8_t> Finish();

 private:
  struct Stream;
  std::unique_ptr<Stream> stream_;
  std::vector<uint8_t> row_;
  std::vector<uint8_t> idat_;
  std::vector<uint8_t> file_;
  int width_ = 0;
  int height_ = 0;
  int rows_ = 0;
  Inks inks_ = Inks::BlackOnWhite;
  bool failed_ = false;
};

// Page `page` (from 0) of the sheet of `icons` laid out by `layout`, as a
// PNG: drawn a row of cells at a time at scale 1, each of its pixel rows
// written `scale` times widened `scale` times. Empty when the compressor
// failed.
std::span<const uint8_t> EncodeSheetPage(std::span<const SheetIcon> icons,
                                         const SheetLayout& layout, int page, int scale, Inks inks,
                                         PngRowEncoder& encoder);

// Draws `text` with its top left at (x, y) in the sheet's 5 x 7 font, each
// character 6 pixels apart, at `scale`. Characters without a glyph are
// drawn as a box. Answers the width drawn.
int DrawSheetText(Bitmap& bitmap, int x, int y, std::string_view text, int scale);

}  // namespace cli
