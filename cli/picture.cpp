/*
 * Draws palmtop icons and contact sheets as one-bit pictures and encodes them as PNG with zlib.
 * Drawing works on a Bitmap of one byte per pixel, which icons and text reach through the clipping
 * Fill. PngEncoder takes a finished Bitmap; PngRowEncoder takes rows one after another and needs
 * Begin, then AddRow until the height is reached, then Finish. EachSheetRow makes the pixel rows
 * for both ContactSheet and EncodeSheetPage, so a page can be compressed without holding all its
 * pixels. Both encoders answer views of their own buffers, empty on failure.
 */
#include "cli/picture.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <limits>

namespace cli {

// Points outside the bitmap are dropped, so a caller may draw over the edge.
void Bitmap::Set(int x, int y, bool black) {
  if (x < 0 || y < 0 || x >= width || y >= height) return;
  ink[Index(x, y)] = black ? 1 : 0;
}

// Clips by narrowing the loops: x = -2 with w = 5 paints columns 0 to 2. A rectangle wholly
// outside, or one without width or height, paints nothing.
void Bitmap::Fill(int x, int y, int w, int h, bool black) {
  for (int j = std::max(y, 0); j < std::min(y + h, height); ++j)
    for (int i = std::max(x, 0); i < std::min(x + w, width); ++i) ink[Index(i, j)] = black ? 1 : 0;
}

namespace {

// Paints ink and leaves paper alone, so whatever the target held shows through unless it was
// cleared first. Each icon pixel becomes a square: at scale 3, pixel (2, 1) fills 3 x 3 pixels
// from (x0 + 6, y0 + 3).
void Blit(Bitmap& to, int x0, int y0, const icons::PalmtopImage& image, int scale) {
  for (int y = 0; y < icons::PalmtopHeight; ++y)
    for (int x = 0; x < icons::PalmtopWidth; ++x)
      if (icons::PalmtopPixel(image, x, y)) to.Fill(x0 + x * scale, y0 + y * scale, scale, scale);
}

// The 5 x 7 font of the sheet: capitals, digits and the other characters of
// DOS names, one string per row, '#' for ink.
struct Glyph {
  // Letters are held as capitals; GlyphOf folds the case before it searches.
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
// The box for characters without a glyph. It stands outside the table, so its '?' is not compared:
// a question mark in a text falls through to this box like any other character that is not found.
constexpr Glyph Unknown =
  {'?', {"#####", "#...#", "#...#", "#...#", "#...#", "#...#", "#####"}};
// clang-format on

const Glyph& GlyphOf(char c) {
  // The cast to unsigned char is needed because toupper is undefined for negative values other
  // than EOF, which a plain char beyond ASCII can be.
  const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const Glyph& glyph : Glyphs)
    if (glyph.c == upper) return glyph;
  return Unknown;
}

// Five columns of glyph and one blank column before the next.
constexpr int GlyphAdvance = 6;
constexpr std::size_t NameRoom = 12;  // an 8.3 name

}  // namespace

Bitmap IconBitmap(const icons::PalmtopImage& image, int scale) {
  Bitmap bitmap;
  DrawIconBitmap(image, scale, bitmap);
  return bitmap;
}

// Sets the size and clears every pixel before drawing, because Blit does not clear. assign can
// reuse the storage the bitmap already has, so one Bitmap can serve a run of icons where
// IconBitmap makes a new one each time.
void DrawIconBitmap(const icons::PalmtopImage& image, int scale, Bitmap& bitmap) {
  bitmap.width = icons::PalmtopWidth * scale;
  bitmap.height = icons::PalmtopHeight * scale;
  bitmap.ink.assign(
      static_cast<std::size_t>(bitmap.width) * static_cast<std::size_t>(bitmap.height), 0);
  Blit(bitmap, 0, 0, image, scale);
}

namespace {

// Pictures up to this many bytes of rows go through the small compressor,
// whose window still holds all of them, so that its reset between pictures
// clears little.
constexpr std::size_t SmallPictureBytes = 4096;
// Two to the 12th is 4096, so this and SmallPictureBytes have to change together.
constexpr int SmallWindowBits = 12;  // 4 KB
constexpr int SmallMemLevel = 2;     // a hash of 512 heads

constexpr std::array<uint8_t, 8> PngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr uint8_t ColourTypeGrey = 0;
constexpr uint8_t ColourTypePalette = 3;

// Most significant byte first, the order PNG uses for its numbers: 44 becomes 0, 0, 0, 44.
void Put32(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

// Opens a chunk: its length comes later, from EndChunk. Answers where it
// starts.
std::size_t BeginChunk(std::vector<uint8_t>& out, std::string_view type) {
  // An offset is kept and not a pointer, because the vector may move as the chunk's data is added.
  const std::size_t start = out.size();
  Put32(out, 0);
  out.insert(out.end(), type.begin(), type.end());
  return start;
}

void EndChunk(std::vector<uint8_t>& out, std::size_t start) {
  // The 8 bytes taken off are the length and type fields, which PNG does not count: an IHDR chunk
  // has grown by 21 bytes at this point, so its length is 13.
  const std::size_t length = out.size() - start - 8;
  for (int i = 0; i < 4; ++i)
    out[start + static_cast<std::size_t>(i)] = static_cast<uint8_t>(length >> (24 - 8 * i));
  // The checksum covers the type and the data but not the length field, hence start + 4 and length
  // + 4. It closes the chunk, so all the data must be in `out` by now; for the empty IEND it runs
  // over the four type bytes alone.
  const uLong crc =
      crc32(crc32(0, nullptr, 0), out.data() + start + 4, static_cast<uInt>(length + 4));
  Put32(out, static_cast<uint32_t>(crc));
}

}  // namespace

// Owns one zlib stream whose memory lasts from picture to picture, with level and window fixed at
// construction. The constructor does not report a failed setup; Compress then answers false.
struct PngEncoder::Compressor {
  z_stream stream{};
  // False when deflateInit2 failed, and then there is no zlib state to reset or to end.
  bool ready = false;

  Compressor(int level, int windowBits, int memLevel) {
    ready =
        deflateInit2(&stream, level, Z_DEFLATED, windowBits, memLevel, Z_DEFAULT_STRATEGY) == Z_OK;
  }
  ~Compressor() {
    if (ready) deflateEnd(&stream);
  }
  // The zlib state belongs to one z_stream: a copy would lead to its being freed twice.
  Compressor(const Compressor&) = delete;
  Compressor& operator=(const Compressor&) = delete;

  // Appends the zlib stream of `data` to `out`.
  bool Compress(std::span<const uint8_t> data, std::vector<uint8_t>& out) {
    // deflateReset starts a new stream with the same settings and memory, which is what makes
    // reusing a compressor cheap.
    if (!ready || deflateReset(&stream) != Z_OK) return false;
    // avail_in is a uInt, so the cast below would cut a longer size short.
    if (data.size() > std::numeric_limits<uInt>::max()) return false;
    const std::size_t start = out.size();
    // deflateBound gives the largest size the result can have, so one deflate call with Z_FINISH
    // has the room to end the stream and no loop is needed.
    const uLong bound = deflateBound(&stream, static_cast<uLong>(data.size()));
    out.resize(start + bound);
    stream.next_in = const_cast<Bytef*>(data.data());  // zlib's input is not written
    stream.avail_in = static_cast<uInt>(data.size());
    // Taken after the resize, which may have moved the vector.
    stream.next_out = out.data() + start;
    stream.avail_out = static_cast<uInt>(bound);
    const int status = deflate(&stream, Z_FINISH);
    // Cuts off the unused tail: with a bound of 300 and 180 left in avail_out, 120 bytes stay.
    // After a failure the partial bytes remain in `out`, and it is for the caller to disregard
    // them, as Encode does.
    out.resize(start + (bound - stream.avail_out));
    return status == Z_STREAM_END;
  }
};

// The small compressor is made at once; the large one waits in Encode for the first picture that
// needs it.
PngEncoder::PngEncoder()
    : small_(std::make_unique<Compressor>(Z_BEST_COMPRESSION, SmallWindowBits, SmallMemLevel)) {}

// Defined here because unique_ptr can delete a Compressor only where that type is complete.
PngEncoder::~PngEncoder() = default;

// Packs the pixels into rows_ and then builds the file in file_. The answer points into file_, so
// it holds until the next Encode or the end of the encoder, whichever comes first. bitmap.ink must
// hold width x height bytes, as the loop reads it without a bounds test.
std::span<const uint8_t> PngEncoder::Encode(const Bitmap& bitmap, Inks inks) {
  const std::size_t width = static_cast<std::size_t>(bitmap.width);
  const std::size_t height = static_cast<std::size_t>(bitmap.height);
  // Rounds up to whole bytes: 44 pixels take (44 + 7) / 8 = 6 bytes.
  const std::size_t stride = (width + 7) / 8;
  // Each row: filter "none", then the pixels, a set bit the background (white
  // or the glass), so that ink is a clear bit in both kinds.
  rows_.assign((stride + 1) * height, 0xFF);
  for (std::size_t y = 0; y < height; ++y) {
    uint8_t* row = rows_.data() + (stride + 1) * y;
    row[0] = 0;
    const uint8_t* ink = bitmap.ink.data() + width * y;
    // The leftmost pixel is the high bit, and byte 0 of the row is the filter: pixel 10 lies in
    // byte 1 + 10 / 8 = 2 under the mask 0x80 >> 2 = 0x20. Bits past the width keep the background
    // value from the assign.
    for (std::size_t x = 0; x < width; ++x)
      if (ink[x] != 0) row[1 + x / 8] = static_cast<uint8_t>(row[1 + x / 8] & ~(0x80u >> (x % 8)));
  }

  file_.assign(PngSignature.begin(), PngSignature.end());
  std::size_t chunk = BeginChunk(file_, "IHDR");
  Put32(file_, static_cast<uint32_t>(width));
  Put32(file_, static_cast<uint32_t>(height));
  file_.push_back(1);  // bits per pixel
  file_.push_back(inks == Inks::Lcd ? ColourTypePalette : ColourTypeGrey);
  file_.insert(file_.end(), {0, 0, 0});  // deflate, adaptive filters, no interlace
  EndChunk(file_, chunk);
  // PNG wants the palette between IHDR and IDAT. Ink goes first to get index 0, since ink is the
  // clear bit; swapping the two colours would turn the picture negative.
  if (inks == Inks::Lcd) {
    chunk = BeginChunk(file_, "PLTE");
    for (const Rgb& colour : {LcdInk, LcdGlass})
      file_.insert(file_.end(), {colour.red, colour.green, colour.blue});
    EndChunk(file_, chunk);
  }
  chunk = BeginChunk(file_, "IDAT");
  Compressor* compressor = small_.get();
  // The size counts the filter bytes: a 44 x 32 icon at scale 4 has (22 + 1) x 128 = 2944 bytes
  // and goes through the small compressor, at scale 5 it has (28 + 1) x 160 = 4640 and goes
  // through the large one.
  if (rows_.size() > SmallPictureBytes) {
    if (!large_) large_ = std::make_unique<Compressor>(Z_DEFAULT_COMPRESSION, MAX_WBITS, 8);
    compressor = large_.get();
  }
  // Leaves file_ with an open chunk, which does no harm because the next Encode assigns it anew.
  if (!compressor->Compress(rows_, file_)) return {};
  EndChunk(file_, chunk);
  EndChunk(file_, BeginChunk(file_, "IEND"));
  return file_;
}

std::vector<uint8_t> EncodePng(const Bitmap& bitmap, Inks inks) {
  PngEncoder encoder;
  const std::span<const uint8_t> bytes = encoder.Encode(bitmap, inks);
  // Copied out because the span points into the local encoder, which ends here.
  return {bytes.begin(), bytes.end()};
}

// Answers how far the pen moved, with the gap after the last glyph included: "AB" at scale 2 gives
// 24.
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

namespace {

// One row of cells at scale 1: the rule above it, the rules between the
// `across` cells, and the icons of the row with their names. Cells beyond
// the icons are empty but ruled.
void DrawSheetBand(std::span<const SheetIcon> icons, int across, Bitmap& band) {
  // The extra column is for the rule that closes the last cell. There is no rule at the bottom:
  // the next band's top rule, or the last row from EachSheetRow, takes its place.
  band.width = across * SheetCellWidth + 1;
  band.height = SheetCellHeight;
  // The same band is drawn again for each row of cells, so the icons of the row before must be
  // wiped.
  band.ink.assign(static_cast<std::size_t>(band.width) * SheetCellHeight, 0);
  band.Fill(0, 0, band.width, 1);
  for (int i = 0; i <= across; ++i) band.Fill(i * SheetCellWidth, 0, 1, band.height);
  // `icons` may run on past this row of cells, so the loop stops at `across` as well as at the end
  // of the icons.
  for (std::size_t i = 0; i < icons.size() && i < static_cast<std::size_t>(across); ++i) {
    const SheetIcon& icon = icons[i];
    const int cellX = static_cast<int>(i) * SheetCellWidth;
    Blit(band, cellX + (SheetCellWidth - icons::PalmtopWidth) / 2, 3, icon.image, 1);
    std::string name = icon.name;
    // A name of 13 characters keeps its first 11 and gets "~", which makes 12.
    if (name.size() > NameRoom) name = name.substr(0, NameRoom - 1) + "~";
    // Twelve characters take 12 x 6 - 1 = 71 pixels; the gap after the last one is left out so
    // that the name sits in the middle.
    const int width = static_cast<int>(name.size()) * GlyphAdvance - 1;
    DrawSheetText(band, cellX + (SheetCellWidth - width) / 2, 3 + icons::PalmtopHeight + 5, name,
                  1);
  }
}

// The sheet's rows of cells, each as DrawSheetBand draws it, then its last
// rule: `row(y, pixels)` for every pixel row at scale 1, top first.
template <class Row>
void EachSheetRow(std::span<const SheetIcon> icons, int columns, Row&& row) {
  // `columns` must be at least 1, because it divides. Five icons in 4 columns give 4 cells across
  // and (5 + 3) / 4 = 2 rows; two icons give 2 across and one row; no icons still give one empty
  // cell.
  const std::size_t count = icons.size();
  const std::size_t perRow = static_cast<std::size_t>(columns);
  const int across = static_cast<int>(std::min(std::max<std::size_t>(count, 1), perRow));
  const std::size_t rows = std::max<std::size_t>(1, (count + perRow - 1) / perRow);
  Bitmap band;
  int y = 0;
  for (std::size_t r = 0; r < rows; ++r) {
    const std::size_t first = r * perRow;
    DrawSheetBand(icons.subspan(std::min(first, count)), across, band);
    // The span points into the band, which the next row of cells overwrites, so `row` must be done
    // with the pixels when it returns.
    for (int j = 0; j < band.height; ++j, ++y)
      row(y, std::span(band.ink).subspan(static_cast<std::size_t>(j * band.width),
                                         static_cast<std::size_t>(band.width)));
  }
  // Turns the band's first row into the closing rule. With it the rows number rows x
  // SheetCellHeight + 1, the height SheetHeight announces.
  std::fill(band.ink.begin(), band.ink.begin() + band.width, uint8_t{1});
  row(y, std::span(band.ink).first(static_cast<std::size_t>(band.width)));
}

// This and SheetHeight must agree with the cells and rows that EachSheetRow works out:
// PngRowEncoder fails when a row's length or the number of rows differs from what Begin was told.
int SheetWidth(std::size_t count, int columns) {
  return static_cast<int>(
             std::min(std::max<std::size_t>(count, 1), static_cast<std::size_t>(columns))) *
             SheetCellWidth +
         1;
}

int SheetHeight(std::size_t count, int columns) {
  const std::size_t perRow = static_cast<std::size_t>(columns);
  return static_cast<int>(std::max<std::size_t>(1, (count + perRow - 1) / perRow)) *
             SheetCellHeight +
         1;
}

}  // namespace

Bitmap ContactSheet(std::span<const SheetIcon> icons, int columns, int scale) {
  // Holds the whole scaled sheet at a byte per pixel, so doubling the scale takes four times the
  // memory; EncodeSheetPage goes row by row instead.
  Bitmap sheet(SheetWidth(icons.size(), columns) * scale,
               SheetHeight(icons.size(), columns) * scale);
  EachSheetRow(icons, columns, [&](int y, std::span<const uint8_t> pixels) {
    for (std::size_t x = 0; x < pixels.size(); ++x)
      if (pixels[x] != 0) sheet.Fill(static_cast<int>(x) * scale, y * scale, scale, scale);
  });
  return sheet;
}

// Answers false, with `layout` untouched, when not even one cell fits, or when the cells needed
// side by side are too many and `fit` does not allow fewer columns.
bool PlanSheet(std::size_t count, int columns, int scale, bool fit, SheetLayout& layout) {
  const int acrossFit = SheetCellsThatFit(SheetCellWidth, scale);
  const int downFit = SheetCellsThatFit(SheetCellHeight, scale);
  const int across = static_cast<int>(
      std::min(std::max<std::size_t>(count, 1), static_cast<std::size_t>(columns)));
  if (acrossFit < 1 || downFit < 1 || (across > acrossFit && !fit)) return false;
  // This can lower the columns even without `fit`, when the icons are few: 3 icons with 100
  // columns asked and 20 fitting pass the test above, and 20 columns still hold them in one row.
  layout.columns = std::min(columns, acrossFit);
  const std::size_t rows =
      std::max<std::size_t>(1, (count + static_cast<std::size_t>(layout.columns) - 1) /
                                   static_cast<std::size_t>(layout.columns));
  layout.rowsPerPage = downFit;
  // Rounds up: 50 icons in 8 columns make 7 rows, and with 3 rows to a page that is (7 + 2) / 3 =
  // 3 pages. No icons still make one page.
  layout.pages = static_cast<int>((rows + static_cast<std::size_t>(downFit) - 1) /
                                  static_cast<std::size_t>(downFit));
  return true;
}

// Takes its input in pieces whose total is not known beforehand, so Put adds output room as it
// goes, where Compressor reserves a bound once.
struct PngRowEncoder::Stream {
  z_stream z{};
  bool ready = false;
  Stream() {
    // Run lengths: a sheet's rows repeat and hold long runs of one level;
    // a quarter of the time of the default strategy, for a little more size.
    ready = deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, MAX_WBITS, 8, Z_RLE) == Z_OK;
  }
  ~Stream() {
    if (ready) deflateEnd(&z);
  }
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;

  // Compresses `data` onto the end of `out`; `flush` Z_FINISH at the end.
  bool Put(std::span<const uint8_t> data, int flush, std::vector<uint8_t>& out) {
    z.next_in = const_cast<Bytef*>(data.data());  // zlib's input is not written
    z.avail_in = static_cast<uInt>(data.size());
    // Goes round again when the room was used up, as zlib may then hold more output. Z_BUF_ERROR
    // is let pass because it just says that no progress was possible, for instance when the last
    // round had already written everything. Without Z_FINISH the call succeeds once the input is
    // taken and room is left; with it, at Z_STREAM_END.
    for (;;) {
      const std::size_t start = out.size();
      const std::size_t room = std::max<std::size_t>(data.size() / 2 + 64, 4096);
      out.resize(start + room);
      z.next_out = out.data() + start;
      z.avail_out = static_cast<uInt>(room);
      const int status = deflate(&z, flush);
      out.resize(start + (room - z.avail_out));
      if (status == Z_STREAM_END) return true;
      if (status != Z_OK && status != Z_BUF_ERROR) return false;
      if (z.avail_in == 0 && z.avail_out != 0 && flush != Z_FINISH) return true;
    }
  }
};

PngRowEncoder::PngRowEncoder() : stream_(std::make_unique<Stream>()) {}
PngRowEncoder::~PngRowEncoder() = default;

// Readies the encoder for a new picture whatever became of the last one: the row count, the
// failure flag and the compressed bytes start over, while the zlib stream is reset and kept.
bool PngRowEncoder::Begin(int width, int height, Inks inks) {
  width_ = width;
  height_ = height;
  inks_ = inks;
  rows_ = 0;
  idat_.clear();
  failed_ = !stream_->ready || deflateReset(&stream_->z) != Z_OK;
  row_.assign(1 + (static_cast<std::size_t>(width) + 7) / 8, 0);
  return !failed_;
}

bool PngRowEncoder::AddRow(std::span<const uint8_t> ink, int times) {
  // A row of the wrong length, or one row too many, sets failed_, after which AddRow and Finish
  // refuse until the next Begin. The return assigns the flag and answers false in one go.
  if (failed_ || times < 1 || rows_ + times > height_ ||
      ink.size() != static_cast<std::size_t>(width_))
    return !(failed_ = true);
  // Filter "none", then the pixels, a set bit the background, as Encode's.
  std::fill(row_.begin(), row_.end(), uint8_t{0xFF});
  row_[0] = 0;
  for (std::size_t x = 0; x < ink.size(); ++x)
    if (ink[x] != 0) row_[1 + x / 8] = static_cast<uint8_t>(row_[1 + x / 8] & ~(0x80u >> (x % 8)));
  // The row is packed once and compressed `times` times, which is how an enlarged picture gets its
  // repeated rows.
  for (int copy = 0; copy < times && !failed_; ++copy, ++rows_)
    failed_ = !stream_->Put(row_, Z_NO_FLUSH, idat_);
  return !failed_;
}

std::span<const uint8_t> PngRowEncoder::Finish() {
  // IHDR states the height given to Begin, so a picture with fewer rows gets no file. The empty
  // Put with Z_FINISH brings out what zlib still holds back and ends the stream.
  if (failed_ || rows_ != height_ || !stream_->Put({}, Z_FINISH, idat_)) return {};
  file_.assign(PngSignature.begin(), PngSignature.end());
  std::size_t chunk = BeginChunk(file_, "IHDR");
  Put32(file_, static_cast<uint32_t>(width_));
  Put32(file_, static_cast<uint32_t>(height_));
  file_.push_back(1);
  file_.push_back(inks_ == Inks::Lcd ? ColourTypePalette : ColourTypeGrey);
  file_.insert(file_.end(), {0, 0, 0});
  EndChunk(file_, chunk);
  if (inks_ == Inks::Lcd) {
    chunk = BeginChunk(file_, "PLTE");
    for (const Rgb& colour : {LcdInk, LcdGlass})
      file_.insert(file_.end(), {colour.red, colour.green, colour.blue});
    EndChunk(file_, chunk);
  }
  chunk = BeginChunk(file_, "IDAT");
  // All the compressed rows go into one IDAT chunk, whose length EndChunk fills in.
  file_.insert(file_.end(), idat_.begin(), idat_.end());
  EndChunk(file_, chunk);
  EndChunk(file_, BeginChunk(file_, "IEND"));
  return file_;
}

std::span<const uint8_t> EncodeSheetPage(std::span<const SheetIcon> icons,
                                         const SheetLayout& layout, int page, int scale, Inks inks,
                                         PngRowEncoder& encoder) {
  // Pages count from 0. A page past the last icon selects nothing, since both arguments of subspan
  // are held to the number of icons, and comes out as one empty cell.
  const std::size_t first = static_cast<std::size_t>(page) * layout.iconsPerPage();
  const std::span<const SheetIcon> on =
      icons.subspan(std::min(first, icons.size()),
                    std::min(layout.iconsPerPage(), icons.size() - std::min(first, icons.size())));
  // Sized from the icons on this page, so the last page can be shorter than the others, or
  // narrower when it has fewer icons than columns.
  if (!encoder.Begin(SheetWidth(on.size(), layout.columns) * scale,
                     SheetHeight(on.size(), layout.columns) * scale, inks))
    return {};
  std::vector<uint8_t> wide;
  bool ok = true;
  // Enlarges across by repeating each pixel, and down through AddRow's `times`: at scale 2 the
  // pixels 1 0 1 become 1 1 0 0 1 1, added twice.
  EachSheetRow(on, layout.columns, [&](int, std::span<const uint8_t> pixels) {
    wide.resize(pixels.size() * static_cast<std::size_t>(scale));
    for (std::size_t x = 0; x < pixels.size(); ++x)
      std::fill_n(wide.begin() + static_cast<std::ptrdiff_t>(x * static_cast<std::size_t>(scale)),
                  scale, pixels[x]);
    // EachSheetRow cannot be stopped midway, so after a failure the remaining rows are still drawn
    // but no longer encoded.
    ok = ok && encoder.AddRow(wide, scale);
  });
  return ok ? encoder.Finish() : std::span<const uint8_t>{};
}

}  // namespace cli
