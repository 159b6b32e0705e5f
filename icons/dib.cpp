#include "icons/dib.h"

#include <algorithm>
#include <bit>
#include <utility>

#include "icons/icon_records.h"

namespace icons::dib {

namespace {

constexpr uint32_t CompressionNone = 0;
constexpr uint32_t CompressionRle8 = 1;
constexpr uint32_t CompressionRle4 = 2;
constexpr uint32_t CompressionBitFields = 3;
constexpr uint32_t CompressionAlphaBitFields = 6;
constexpr std::size_t MaskedHeaderSize = 52;  // BITMAPV2INFOHEADER: + red, green, blue masks
constexpr std::size_t AlphaHeaderSize = 56;   // BITMAPV3INFOHEADER: + alpha mask
constexpr std::size_t MaxHeaderSize = 1024;   // longer is no header of any kind

bool BitsAllowed(int bits) {
  return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// Lowest byte first, so 28 00 00 00 gives 40. The caller makes sure that four bytes remain at
// `at`.
uint32_t LongAt(std::span<const uint8_t> bytes, std::size_t at) {
  return uint32_t{bytes[at]} | uint32_t{bytes[at + 1]} << 8 | uint32_t{bytes[at + 2]} << 16 |
         uint32_t{bytes[at + 3]} << 24;
}

// The masked field of `value` brought to 0..255; 0 for an empty mask.
uint8_t Field(uint32_t value, uint32_t mask) {
  // countr_zero of 0 is 32, and shifting a 32-bit value that far is undefined, so an empty mask
  // has to leave here.
  if (mask == 0) return 0;
  const int shift = std::countr_zero(mask);
  const uint32_t field = (value & mask) >> shift;
  const uint32_t top = mask >> shift;  // may have holes; taken as its span
  // A mask of all 32 bits makes this shift 32 places, hence the 64-bit type.
  const uint64_t span = (uint64_t{1} << std::bit_width(top)) - 1;
  // Adding half the span rounds to nearest. With mask 0x7C00 and a field of 16, the span is 31 and
  // (16 * 255 + 15) / 31 gives 132; a field of 31 gives 255.
  return static_cast<uint8_t>((uint64_t{field} * 255 + span / 2) / span);
}

}  // namespace

namespace {

// What one header kind gives before the checks common to all.
struct Header {
  int64_t width = 0, height = 0;
  uint16_t bitCount = 0;
  uint32_t compression = CompressionNone;
  uint32_t used = 0;           // colour table entries, 0 for a full table
  std::size_t size = 0;        // of the header's bytes
  std::size_t entryBytes = 4;  // of one colour table entry
};

bool Fail(std::string& why, std::string text) {
  why = std::move(text);
  return false;
}

// BITMAPCOREHEADER (OS/2): 16-bit sizes, 3-byte colour entries.
bool ReadCoreHeader(std::span<const uint8_t> bytes, Header& header, std::string& why) {
  if (!RecordFits<BitmapCoreRecord>(bytes, 0)) return Fail(why, "is too short for its image");
  const auto core = LoadRecord<BitmapCoreRecord>(bytes, 0);
  header = {core.width, core.height, core.bitCount, CompressionNone, 0, sizeof(core), 3};
  return true;
}

// BITMAPINFOHEADER and its longer kinds (V2 to V5), read by their first 40
// bytes; the masks of the longer ones are read by ReadMasks.
bool ReadInfoHeader(std::span<const uint8_t> bytes, Header& header, std::string& why) {
  const uint32_t size = LongAt(bytes, 0);
  if (size > bytes.size()) return Fail(why, "is too short for its image");
  const auto info = LoadRecord<BitmapInfoRecord>(bytes, 0);
  header = {info.width, info.height, info.bitCount, info.compression, info.clrUsed, size, 4};
  return true;
}

bool ReadHeader(std::span<const uint8_t> bytes, bool icon, Header& header, std::string& why) {
  if (!RecordFits<uint32_t>(bytes, 0)) return Fail(why, "is too short for its image");
  const uint32_t size = LongAt(bytes, 0);
  if (size == sizeof(BitmapCoreRecord) && !icon) return ReadCoreHeader(bytes, header, why);
  if (size >= sizeof(BitmapInfoRecord) && size <= MaxHeaderSize)
    return ReadInfoHeader(bytes, header, why);
  return Fail(why, "has an unreadable bitmap header");
}

// The size and orientation; an icon's header height counts the mask too.
bool ReadSize(Header& header, bool icon, Layout& layout, std::string& why) {
  if (icon && header.height <= 0) return Fail(why, "has an unreadable bitmap header");
  if (icon) header.height /= 2;
  layout.topDown = header.height < 0;
  const int64_t height = header.height < 0 ? -header.height : header.height;
  if (header.width <= 0 || height <= 0) return Fail(why, "has no pixels");
  if (header.width > PictureSideLimit || height > PictureSideLimit ||
      header.width * height > PicturePixelLimit)
    return Fail(why, "is larger than the " + std::to_string(PictureSideLimit) + " x " +
                         std::to_string(PictureSideLimit) + " pixels read");
  layout.width = static_cast<int32_t>(header.width);
  layout.height = static_cast<int32_t>(height);
  return true;
}

bool ReadKind(const Header& header, bool icon, Layout& layout, std::string& why) {
  if (!BitsAllowed(header.bitCount))
    return Fail(why, "has " + std::to_string(header.bitCount) + " bits per pixel");
  layout.bits = static_cast<int16_t>(header.bitCount);
  const uint32_t c = header.compression;
  const bool fields = c == CompressionBitFields || c == CompressionAlphaBitFields;
  const bool rle =
      (c == CompressionRle8 && layout.bits == 8) || (c == CompressionRle4 && layout.bits == 4);
  // Run-length pictures are bottom-up BMP files only.
  const bool allowed = c == CompressionNone ||
                       (fields && (layout.bits == 16 || layout.bits == 32)) ||
                       (rle && !icon && !layout.topDown);
  if (!allowed) return Fail(why, "uses compression " + std::to_string(c) + ", which is not read");
  layout.compression = c;
  return true;
}

// The bit fields' masks: in the longer headers, or after the 40-byte one.
// Returns where the colour table starts.
bool ReadMasks(std::span<const uint8_t> bytes, const Header& header, Layout& layout,
               std::size_t& at, std::string& why) {
  at = header.size;
  if (layout.bits == 16) layout.masks = {0x7C00, 0x03E0, 0x001F, 0};
  if (layout.bits == 32) layout.masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
  const uint32_t c = header.compression;
  if (c != CompressionBitFields && c != CompressionAlphaBitFields) return true;
  const std::size_t count = c == CompressionAlphaBitFields ? 4 : 3;
  const std::size_t from = header.size >= MaskedHeaderSize ? sizeof(BitmapInfoRecord) : header.size;
  if (from + 4 * count > bytes.size()) return Fail(why, "is too short for its image");
  for (std::size_t k = 0; k < count; ++k) layout.masks[k] = LongAt(bytes, from + 4 * k);
  if (count == 3) layout.masks[3] = 0;
  if (header.size < MaskedHeaderSize) at = from + 4 * count;
  if (header.size >= AlphaHeaderSize) layout.masks[3] = LongAt(bytes, MaskedHeaderSize);
  return true;
}

// As many entries as the header says, else a full table for up to 8 bits;
// none beyond unless the header asks for one.
bool ReadColourTable(std::span<const uint8_t> bytes, const Header& header, std::size_t at,
                     Layout& layout, std::string& why) {
  const uint64_t full = layout.bits <= 8 ? uint64_t{1} << layout.bits : 0;
  const uint64_t entries = header.used != 0 ? header.used : full;
  if (entries > 256 && layout.bits <= 8) return Fail(why, "has an unreadable colour table");
  if (at > bytes.size() || entries * header.entryBytes > bytes.size() - at)
    return Fail(why, "is too short for its image");
  for (auto& colour : layout.colours) colour = {0, 0, 0, 255};
  const uint64_t kept = std::min<uint64_t>(entries, full);
  for (std::size_t k = 0; k < kept; ++k) {
    const std::size_t e = at + k * header.entryBytes;
    layout.colours[k] = {bytes[e + 2], bytes[e + 1], bytes[e], 255};
  }
  layout.palette = static_cast<int16_t>(kept);
  layout.tableEnd = at + static_cast<std::size_t>(entries) * header.entryBytes;
  return true;
}

}  // namespace

bool ReadLayout(std::span<const uint8_t> bytes, bool icon, Layout& layout, std::string& why) {
  Header header;
  std::size_t at = 0;
  return ReadHeader(bytes, icon, header, why) && ReadSize(header, icon, layout, why) &&
         ReadKind(header, icon, layout, why) && ReadMasks(bytes, header, layout, at, why) &&
         ReadColourTable(bytes, header, at, layout, why);
}

bool RunLength(const Layout& layout) {
  return layout.compression == CompressionRle8 || layout.compression == CompressionRle4;
}

void DecodeRunLength(const Layout& layout, std::span<const uint8_t> data, RgbaImage& image) {
  // Pixels the runs never reach keep colour 0, as ImageMagick leaves them.
  image = MakeRgbaImage(layout.width, layout.height, layout.colours[0]);
  const bool four = layout.compression == CompressionRle4;
  int32_t x = 0, row = 0;  // row 0 is the bottom one
  const auto put = [&](uint8_t index) {
    if (x < layout.width && row < layout.height)
      image.At(x, layout.height - 1 - row) = layout.colours[index];
    ++x;
  };
  std::size_t at = 0;
  while (at + 2 <= data.size() && row < layout.height) {
    const uint8_t count = data[at], value = data[at + 1];
    at += 2;
    if (count > 0) {  // a run of one index, or for 4 bits two taking turns
      for (int k = 0; k < count; ++k)
        put(four ? static_cast<uint8_t>(k % 2 == 0 ? value >> 4 : value & 0x0F) : value);
    } else if (value == 0) {  // end of the row
      x = 0;
      ++row;
    } else if (value == 1) {  // end of the picture
      break;
    } else if (value == 2) {  // a move right and up
      if (at + 2 > data.size()) break;
      x += data[at];
      row += data[at + 1];
      at += 2;
    } else {  // `value` indices as they stand, padded to a 2-byte boundary
      const std::size_t bytes = four ? (value + 1u) / 2u : value;
      if (at + bytes > data.size()) break;
      for (int k = 0; k < value; ++k)
        put(four ? static_cast<uint8_t>(k % 2 == 0
                                            ? data[at + static_cast<std::size_t>(k / 2)] >> 4
                                            : data[at + static_cast<std::size_t>(k / 2)] & 0x0F)
                 : data[at + static_cast<std::size_t>(k)]);
      at += bytes + bytes % 2;
    }
  }
}

// Rounds the bits up to whole 32-bit words: 10 pixels of 24 bits are 240 bits, so 8 words or 32
// bytes.
uint64_t RowBytes(const Layout& layout) {
  return (uint64_t(layout.width) * uint64_t(layout.bits) + 31) / 32 * 4;
}

uint64_t MaskRowBytes(const Layout& layout) {
  return (uint64_t(layout.width) + 31) / 32 * 4;
}

void Decode(const Layout& layout, std::span<const uint8_t> rows, std::span<const uint8_t> mask,
            RgbaImage& image) {
  image = MakeRgbaImage(layout.width, layout.height);
  const std::size_t stride = RowBytes(layout);
  bool anyAlpha = false;
  for (int32_t r = 0; r < layout.height; ++r) {
    // Rows are stored bottom first unless topDown is set, so stored row 0 of a 32-row image lands
    // at y = 31.
    const int32_t y = layout.topDown ? r : layout.height - 1 - r;
    const auto row = rows.subspan(static_cast<std::size_t>(r) * stride, stride);
    for (int32_t x = 0; x < layout.width; ++x) {
      const auto ux = static_cast<std::size_t>(x);
      RgbaPixel& pixel = image.At(x, y);
      switch (layout.bits) {
        case 1:
          // The leftmost pixel is the highest bit: x = 10 is in byte 1, shifted down by 5.
          pixel = layout.colours[(row[ux / 8] >> (7 - ux % 8)) & 1];
          break;
        case 4:
          pixel = layout.colours[(row[ux / 2] >> (ux % 2 == 0 ? 4 : 0)) & 0x0F];
          break;
        case 8:
          pixel = layout.colours[row[ux]];
          break;
        case 24:
          pixel = {row[3 * ux + 2], row[3 * ux + 1], row[3 * ux], 255};
          break;
        default: {  // 16 and 32, by the masks
          const uint32_t value = layout.bits == 16
                                     ? uint32_t{row[2 * ux]} | uint32_t{row[2 * ux + 1]} << 8
                                     : LongAt(row, 4 * ux);
          pixel = {Field(value, layout.masks[0]), Field(value, layout.masks[1]),
                   Field(value, layout.masks[2]), Field(value, layout.masks[3])};
          // Noted over the whole picture, because whether alpha is in use can be decided only
          // after the last pixel.
          anyAlpha = anyAlpha || pixel.alpha != 0;
        }
      }
    }
  }
  // A fourth byte that is 0 everywhere is unused, not transparent.
  const bool alpha = layout.masks[3] != 0 && anyAlpha;
  if (!alpha)
    for (auto& pixel : image.pixels) pixel.alpha = 255;
  // Alpha in use overrides the mask. Otherwise the pixels are all opaque by now, and the mask only
  // has to clear some.
  if (alpha || mask.empty()) return;
  const std::size_t maskStride = MaskRowBytes(layout);
  for (int32_t r = 0; r < layout.height; ++r) {
    const int32_t y = layout.topDown ? r : layout.height - 1 - r;
    const auto row = mask.subspan(static_cast<std::size_t>(r) * maskStride, maskStride);
    for (int32_t x = 0; x < layout.width; ++x) {
      const auto ux = static_cast<std::size_t>(x);
      if ((row[ux / 8] >> (7 - ux % 8)) & 1) image.At(x, y).alpha = 0;
    }
  }
}

}  // namespace icons::dib
