/*
 * Turns the bytes of a device-independent bitmap into RGBA pixels in two steps. ReadLayout checks
 * the header and fills a Layout with the size, masks, colour table and the offset where the table
 * ends. The caller then uses RowBytes and MaskRowBytes to cut out the colour rows and any mask,
 * and hands both spans to Decode. Decode refuses nothing, so its Layout must come from a
 * ReadLayout that returned true.
 */
#include "icons/dib.h"

#include <algorithm>
#include <bit>

#include "icons/icon_records.h"

namespace icons::dib {

namespace {

constexpr uint32_t CompressionNone = 0;
constexpr uint32_t CompressionBitFields = 3;
// Brings four masks, alpha last, where CompressionBitFields brings three: 16 bytes instead of 12
// after a 40-byte header.
constexpr uint32_t CompressionAlphaBitFields = 6;
constexpr std::size_t MaskedHeaderSize = 52;  // BITMAPV2INFOHEADER: + red, green, blue masks
constexpr std::size_t AlphaHeaderSize = 56;   // BITMAPV3INFOHEADER: + alpha mask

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

// Works from the header form to the common checks, then the masks, then the colour table, each
// step moving `at` forward. `layout` is filled along the way, so after a refusal it may be half
// written.
bool ReadLayout(std::span<const uint8_t> bytes, bool icon, Layout& layout, std::string& why) {
  if (!RecordFits<uint32_t>(bytes, 0)) {
    why = "is too short for its image";
    return false;
  }
  const uint32_t size = LongAt(bytes, 0);
  uint32_t compression = CompressionNone;
  uint32_t used = 0;
  std::size_t entryBytes = 4;
  int64_t height = 0;
  uint16_t bitCount = 0;
  // The first word is the header's own length and selects its form. An icon with the 12-byte form
  // falls through to the unreadable header refusal.
  if (size == sizeof(BitmapCoreRecord) && !icon) {
    if (!RecordFits<BitmapCoreRecord>(bytes, 0)) {
      why = "is too short for its image";
      return false;
    }
    const auto core = LoadRecord<BitmapCoreRecord>(bytes, 0);
    layout.width = core.width;
    height = core.height;
    bitCount = core.bitCount;
    entryBytes = 3;
  } else if (size >= sizeof(BitmapInfoRecord) && size <= 1024) {
    // As size is at least 40 here, this check also guarantees the bytes that LoadRecord copies
    // below.
    if (size > bytes.size()) {
      why = "is too short for its image";
      return false;
    }
    const auto info = LoadRecord<BitmapInfoRecord>(bytes, 0);
    layout.width = info.width;
    height = info.height;
    bitCount = info.bitCount;
    compression = info.compression;
    used = info.clrUsed;
  } else {
    why = "has an unreadable bitmap header";
    return false;
  }
  if (icon) {
    // The header's height counts the mask below the colour rows.
    if (height <= 0) {
      why = "has an unreadable bitmap header";
      return false;
    }
    // A stored 64 becomes 32. A stored 1 becomes 0 and is refused below as having no pixels.
    height /= 2;
  }
  // The sign must be read before it is dropped. The height is held in 64 bits, so negating even
  // the lowest 32-bit value cannot overflow.
  layout.topDown = height < 0;
  if (height < 0) height = -height;
  if (layout.width <= 0 || height <= 0) {
    why = "has no pixels";
    return false;
  }
  if (layout.width > PictureSideLimit || height > PictureSideLimit ||
      int64_t{layout.width} * height > PicturePixelLimit) {
    why = "is larger than the " + std::to_string(PictureSideLimit) + " x " +
          std::to_string(PictureSideLimit) + " pixels read";
    return false;
  }
  layout.height = static_cast<int32_t>(height);
  if (!BitsAllowed(bitCount)) {
    why = "has " + std::to_string(bitCount) + " bits per pixel";
    return false;
  }
  layout.bits = static_cast<int16_t>(bitCount);
  const bool fields =
      compression == CompressionBitFields || compression == CompressionAlphaBitFields;
  if (compression != CompressionNone && !(fields && (layout.bits == 16 || layout.bits == 32))) {
    why = "uses compression " + std::to_string(compression) + ", which is not read";
    return false;
  }

  std::size_t at = size;
  // The defaults when the file brings no masks: five bits per colour and no alpha for 16 bits, one
  // byte per channel for 32 bits.
  if (layout.bits == 16) layout.masks = {0x7C00, 0x03E0, 0x001F, 0};
  if (layout.bits == 32) layout.masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
  if (fields) {
    // The masks are in the longer headers, or follow the 40-byte one.
    const std::size_t count = compression == CompressionAlphaBitFields ? 4 : 3;
    // Headers of 52 bytes or more hold the masks at offset 40, inside themselves. Shorter ones
    // have them right behind, which then pushes the colour table back, from 40 to 52 for three
    // masks.
    const std::size_t from = size >= MaskedHeaderSize ? sizeof(BitmapInfoRecord) : size;
    if (from + 4 * count > bytes.size()) {
      why = "is too short for its image";
      return false;
    }
    for (std::size_t k = 0; k < count; ++k) layout.masks[k] = LongAt(bytes, from + 4 * k);
    // Drops the default alpha mask of 32-bit images, since the file named only three fields. A
    // header long enough to hold an alpha mask sets it again below.
    if (count == 3) layout.masks[3] = 0;
    if (size < MaskedHeaderSize) at = from + 4 * count;
  }
  if (fields && size >= AlphaHeaderSize) layout.masks[3] = LongAt(bytes, MaskedHeaderSize);

  // The colour table: as many entries as the header says, else a full one
  // for up to 8 bits; none beyond unless the header asks for one.
  const uint64_t full = layout.bits <= 8 ? uint64_t{1} << layout.bits : 0;
  const uint64_t entries = used != 0 ? used : full;
  if (entries > 256 && layout.bits <= 8) {
    why = "has an unreadable colour table";
    return false;
  }
  // Taking the smaller of `at` and the length keeps the unsigned subtraction from wrapping when
  // `at` lies past the end; the second test then refuses that case.
  if (entries * entryBytes > bytes.size() - std::min(at, bytes.size()) || at > bytes.size()) {
    why = "is too short for its image";
    return false;
  }
  // Gives each possible index a colour: in a 4-bit image with 5 entries, a pixel of value 9 comes
  // out opaque black.
  for (auto& colour : layout.colours) colour = {0, 0, 0, 255};
  // Entries beyond what the depth can index are skipped but still counted in tableEnd. A 4-bit
  // image with 20 entries keeps 16, and its rows start after all 20.
  const uint64_t kept = std::min<uint64_t>(entries, full);
  for (std::size_t k = 0; k < kept; ++k) {
    const std::size_t e = at + k * entryBytes;
    layout.colours[k] = {bytes[e + 2], bytes[e + 1], bytes[e], 255};
  }
  layout.palette = static_cast<int16_t>(kept);
  layout.tableEnd = at + static_cast<std::size_t>(entries) * entryBytes;
  return true;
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
