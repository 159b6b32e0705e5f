#include "cli/picture.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <limits>

namespace cli {

void Bitmap::Set(int x, int y, bool black) {
  if (x < 0 || y < 0 || x >= width || y >= height) return;
  ink[Index(x, y)] = black ? 1 : 0;
}

void Bitmap::Fill(int x, int y, int w, int h, bool black) {
  for (int j = std::max(y, 0); j < std::min(y + h, height); ++j)
    for (int i = std::max(x, 0); i < std::min(x + w, width); ++i) ink[Index(i, j)] = black ? 1 : 0;
}

namespace {

void Blit(Bitmap& to, int x0, int y0, const icons::PalmtopImage& image, int scale) {
  for (int y = 0; y < icons::PalmtopHeight; ++y)
    for (int x = 0; x < icons::PalmtopWidth; ++x)
      if (icons::PalmtopPixel(image, x, y)) to.Fill(x0 + x * scale, y0 + y * scale, scale, scale);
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
  Bitmap bitmap;
  DrawIconBitmap(image, scale, bitmap);
  return bitmap;
}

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
constexpr int SmallWindowBits = 12;  // 4 KB
constexpr int SmallMemLevel = 2;     // a hash of 512 heads

constexpr std::array<uint8_t, 8> PngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr uint8_t ColourTypeGrey = 0;
constexpr uint8_t ColourTypePalette = 3;

void Put32(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

// Opens a chunk: its length comes later, from EndChunk. Answers where it
// starts.
std::size_t BeginChunk(std::vector<uint8_t>& out, std::string_view type) {
  const std::size_t start = out.size();
  Put32(out, 0);
  out.insert(out.end(), type.begin(), type.end());
  return start;
}

void EndChunk(std::vector<uint8_t>& out, std::size_t start) {
  const std::size_t length = out.size() - start - 8;
  for (int i = 0; i < 4; ++i)
    out[start + static_cast<std::size_t>(i)] = static_cast<uint8_t>(length >> (24 - 8 * i));
  const uLong crc =
      crc32(crc32(0, nullptr, 0), out.data() + start + 4, static_cast<uInt>(length + 4));
  Put32(out, static_cast<uint32_t>(crc));
}

}  // namespace

struct PngEncoder::Compressor {
  z_stream stream{};
  bool ready = false;

  Compressor(int level, int windowBits, int memLevel) {
    ready =
        deflateInit2(&stream, level, Z_DEFLATED, windowBits, memLevel, Z_DEFAULT_STRATEGY) == Z_OK;
  }
  ~Compressor() {
    if (ready) deflateEnd(&stream);
  }
  Compressor(const Compressor&) = delete;
  Compressor& operator=(const Compressor&) = delete;

  // Appends the zlib stream of `data` to `out`.
  bool Compress(std::span<const uint8_t> data, std::vector<uint8_t>& out) {
    if (!ready || deflateReset(&stream) != Z_OK) return false;
    if (data.size() > std::numeric_limits<uInt>::max()) return false;
    const std::size_t start = out.size();
    const uLong bound = deflateBound(&stream, static_cast<uLong>(data.size()));
    out.resize(start + bound);
    stream.next_in = const_cast<Bytef*>(data.data());  // zlib's input is not written
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = out.data() + start;
    stream.avail_out = static_cast<uInt>(bound);
    const int status = deflate(&stream, Z_FINISH);
    out.resize(start + (bound - stream.avail_out));
    return status == Z_STREAM_END;
  }
};

PngEncoder::PngEncoder()
    : small_(std::make_unique<Compressor>(Z_BEST_COMPRESSION, SmallWindowBits, SmallMemLevel)) {}

PngEncoder::~PngEncoder() = default;

std::span<const uint8_t> PngEncoder::Encode(const Bitmap& bitmap, Inks inks) {
  const std::size_t width = static_cast<std::size_t>(bitmap.width);
  const std::size_t height = static_cast<std::size_t>(bitmap.height);
  const std::size_t stride = (width + 7) / 8;
  // Each row: filter "none", then the pixels, a set bit the background (white
  // or the glass), so that ink is a clear bit in both kinds.
  rows_.assign((stride + 1) * height, 0xFF);
  for (std::size_t y = 0; y < height; ++y) {
    uint8_t* row = rows_.data() + (stride + 1) * y;
    row[0] = 0;
    const uint8_t* ink = bitmap.ink.data() + width * y;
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
  if (inks == Inks::Lcd) {
    chunk = BeginChunk(file_, "PLTE");
    for (const Rgb& colour : {LcdInk, LcdGlass})
      file_.insert(file_.end(), {colour.red, colour.green, colour.blue});
    EndChunk(file_, chunk);
  }
  chunk = BeginChunk(file_, "IDAT");
  Compressor* compressor = small_.get();
  if (rows_.size() > SmallPictureBytes) {
    if (!large_) large_ = std::make_unique<Compressor>(Z_DEFAULT_COMPRESSION, MAX_WBITS, 8);
    compressor = large_.get();
  }
  if (!compressor->Compress(rows_, file_)) return {};
  EndChunk(file_, chunk);
  EndChunk(file_, BeginChunk(file_, "IEND"));
  return file_;
}

std::vector<uint8_t> EncodePng(const Bitmap& bitmap, Inks inks) {
  PngEncoder encoder;
  const std::span<const uint8_t> bytes = encoder.Encode(bitmap, inks);
  return {bytes.begin(), bytes.end()};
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
