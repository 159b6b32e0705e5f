/*
 * Turns the bytes of a PNG, BMP or PBM file into straight 8-bit RGBA pixels, and cuts rectangles
 * out of such pictures. ReadPicture chooses a reader from the first bytes by FileKind. PNG goes
 * first to the quick reader and, when that declines, to libpng. Sizes claimed by a header are
 * weighed against the picture limits and the number of bytes present before pixels are allocated.
 * The libpng, BMP and PBM readers decode into a local picture and move it out as their last step,
 * so a refusal halfway leaves the caller's picture alone.
 */
#include "icons/picture.h"

#include <png.h>

#include <algorithm>
#include <cstring>

#include "icons/dib.h"
#include "icons/icon_records.h"
#include "icons/png_header.h"
#include "icons/png_quick.h"

namespace icons {

namespace {

constexpr std::array<uint8_t, 8> PngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr uint16_t BmpType = 0x4D42;  // "BM"
// Pixels allowed per byte of run-length data: 255 pixels from 2 bytes is 127.5, rounded up.
constexpr uint64_t RunLengthRatioLimit = 128;

// The side tests come first and the product is taken in 64 bits, so it cannot wrap. A negative
// side cast to uint64_t becomes huge and fails the side test.
bool SizeAllowed(uint64_t width, uint64_t height) {
  return width > 0 && height > 0 && width <= PictureSideLimit && height <= PictureSideLimit &&
         width * height <= static_cast<uint64_t>(PicturePixelLimit);
}

std::string TooLarge(std::string_view kind) {
  return std::string(kind) + " picture is larger than the " + std::to_string(PictureSideLimit) +
         " x " + std::to_string(PictureSideLimit) + " pixels read";
}

bool IsSpace(uint8_t c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Skips white space and comments ("#" to the end of the line).
void SkipSpace(std::span<const uint8_t> bytes, std::size_t& at) {
  while (at < bytes.size()) {
    if (IsSpace(bytes[at])) {
      ++at;
    } else if (bytes[at] == '#') {
      while (at < bytes.size() && bytes[at] != '\n' && bytes[at] != '\r') ++at;
    } else {
      return;
    }
  }
}

// A decimal number of the header; false when none is there or it is beyond
// the side limit.
bool ReadNumber(std::span<const uint8_t> bytes, std::size_t& at, int32_t& number) {
  SkipSpace(bytes, at);
  int64_t value = 0;
  const std::size_t start = at;
  while (at < bytes.size() && bytes[at] >= '0' && bytes[at] <= '9') {
    value = value * 10 + (bytes[at] - '0');
    // Tested after each digit, so a number of any length stops here long before `value` could
    // overflow; `number` is then left unset.
    if (value > PictureSideLimit) return false;
    ++at;
  }
  number = static_cast<int32_t>(value);
  // With no digit at all `number` becomes 0 and the result is false, which tells a missing number
  // from a written "0".
  return at > start;
}

// Signature, the IHDR chunk's length and type, then its 13 bytes.
constexpr std::size_t PngHeaderBytes = 8 + 8 + 13;

// Most significant byte first. The caller must have checked that four bytes exist at `at`.
uint32_t BigLongAt(std::span<const uint8_t> bytes, std::size_t at) {
  return uint32_t{bytes[at]} << 24 | uint32_t{bytes[at + 1]} << 16 | uint32_t{bytes[at + 2]} << 8 |
         uint32_t{bytes[at + 3]};
}

// What the chunks before the pixels tell. `colourSpace`: one says how the
// samples map to light (gAMA, sRGB, iCCP, cHRM); without one libpng's
// simplified reader takes 16-bit samples as linear, while viewers take every
// PNG as sRGB. `pastEnd`: one claims more bytes than the file holds; libpng
// allocates a text or profile chunk's whole length before it finds the data
// missing (2 GB for a 600-byte file).
struct ChunksBeforePixels {
  bool colourSpace = false;
  bool pastEnd = false;
};

// Walks the chunk headers from just behind the signature, which it does not check itself, and
// stops at the first image data. CRCs are not looked at here.
ChunksBeforePixels ReadChunksBeforePixels(std::span<const uint8_t> bytes) {
  ChunksBeforePixels found;
  std::size_t at = PngSignature.size();
  // For input shorter than the signature `at` starts beyond the end; the first test keeps the
  // unsigned subtraction from wrapping.
  while (at <= bytes.size() && bytes.size() - at >= 8) {
    const uint32_t length = BigLongAt(bytes, at);
    const std::string_view type(reinterpret_cast<const char*>(bytes.data() + at + 4), 4);
    if (type == "IDAT" || type == "IEND") break;
    if (type == "gAMA" || type == "sRGB" || type == "iCCP" || type == "cHRM")
      found.colourSpace = true;
    // Beyond 2^31 - 1 libpng refuses the length itself, allocating nothing.
    if (length > 0x7FFFFFFFu) break;
    // The data must fit and leave 4 bytes for the CRC. The order matters: the second subtraction
    // is only valid once the first test has shown that `length` fits.
    if (length > bytes.size() - at - 8 || bytes.size() - at - 8 - length < 4) {
      found.pastEnd = true;
      break;
    }
    // Length, type and CRC take 4 bytes each: from 8, an IHDR of 13 bytes leads to 8 + 12 + 13 =
    // 33.
    at += 12 + std::size_t{length};
  }
  return found;
}

// The 16-bit linear rows libpng gives (colours premultiplied by alpha) as
// straight 8-bit samples: the 16-bit values are the file's own.
void FromLinear16(std::span<const uint16_t> samples, RgbaImage& image) {
  // Rounds to nearest: 32768 gives 8388607 / 65535 = 128. The largest sum, 16744192, fits in 32
  // bits.
  const auto eight = [](uint32_t value) {
    return static_cast<uint8_t>((value * 255 + 32767) / 65535);
  };
  for (std::size_t k = 0; k < image.pixels.size(); ++k) {
    const uint32_t alpha = samples[4 * k + 3];
    RgbaPixel& pixel = image.pixels[k];
    pixel.alpha = eight(alpha);
    // Tests the 16-bit alpha, not the 8-bit one, because `straight` divides by it.
    if (alpha == 0) {
      pixel = {0, 0, 0, 0};
      continue;
    }
    // Undoes the premultiplication, rounded: value 16384 at alpha 32768 gives 32768, so 128 in 8
    // bits. The largest numerator, 65535 * 65535 + 32767, still fits in 32 bits; the cap catches a
    // colour above its alpha.
    const auto straight = [&](uint32_t value) {
      return eight(std::min<uint32_t>(65535, (value * 65535 + alpha / 2) / alpha));
    };
    pixel.red = straight(samples[4 * k]);
    pixel.green = straight(samples[4 * k + 1]);
    pixel.blue = straight(samples[4 * k + 2]);
  }
}

}  // namespace

// Reads fixed offsets: the IHDR length at 8, its type at 12, width at 16, height at 20, bit depth
// at 24, colour type at 25. The signature is not checked, and `header` is written only on success.
bool ReadPngHeader(std::span<const uint8_t> data, PngHeader& header, std::string& why) {
  if (data.size() < PngHeaderBytes || BigLongAt(data, 8) != 13 || data[12] != 'I' ||
      data[13] != 'H' || data[14] != 'D' || data[15] != 'R') {
    why = "has an unreadable PNG header";
    return false;
  }
  const uint32_t width = BigLongAt(data, 16), height = BigLongAt(data, 20);
  const int bitDepth = data[24];
  int channels = 0;
  // Samples per pixel: grey 1, RGB 3, palette index 1, grey with alpha 2, RGBA 4.
  switch (data[25]) {  // colour type
    case 0:
      channels = 1;
      break;
    case 2:
      channels = 3;
      break;
    case 3:
      channels = 1;
      break;
    case 4:
      channels = 2;
      break;
    case 6:
      channels = 4;
      break;
    default:
      why = "has an unreadable PNG header";
      return false;
  }
  if (width == 0 || height == 0) {
    why = "has no pixels";
    return false;
  }
  // Compared while still unsigned, so a side of 2^31 or more is refused here and never reaches the
  // casts to int32_t below.
  if (width > PictureSideLimit || height > PictureSideLimit ||
      uint64_t{width} * height > static_cast<uint64_t>(PicturePixelLimit)) {
    why = "is larger than the " + std::to_string(PictureSideLimit) + " x " +
          std::to_string(PictureSideLimit) + " pixels read";
    return false;
  }
  header.width = static_cast<int32_t>(width);
  header.height = static_cast<int32_t>(height);
  // An 8-bit RGBA picture gives 8 * 4 = 32, a 16-bit RGB one 48.
  header.depth = static_cast<int16_t>(bitDepth * channels);
  return true;
}

int16_t FileKind(std::span<const uint8_t> bytes) {
  if (bytes.size() >= PngSignature.size() &&
      std::equal(PngSignature.begin(), PngSignature.end(), bytes.begin()))
    return KindPng;
  // Icons and cursors have no signature beyond a zero word and a type, so other values fall
  // through to the remaining tests.
  if (RecordFits<IconDirRecord>(bytes, 0)) {
    const auto head = LoadRecord<IconDirRecord>(bytes, 0);
    if (head.reserved == 0 && head.type == 1) return KindIcon;
    if (head.reserved == 0 && head.type == 2) return KindCursor;
  }
  if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') return KindBmp;
  // The third byte must be white space or a comment, so text that merely starts with "P1" or "P4"
  // is not taken for a PBM.
  if (bytes.size() >= 3 && bytes[0] == 'P' && (bytes[1] == '1' || bytes[1] == '4') &&
      (IsSpace(bytes[2]) || bytes[2] == '#'))
    return KindPbm;
  return KindUnknown;
}

Verdict LibpngReadPng(std::span<const uint8_t> bytes, RgbaImage& image) {
  const ChunksBeforePixels chunks = ReadChunksBeforePixels(bytes);
  // Has to come before libpng sees the bytes, since the allocation it prevents happens while
  // libpng reads the chunks.
  if (chunks.pastEnd) return Refusal("damaged PNG picture: read beyond end of data");
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size()))
    return Refusal(std::string("damaged PNG picture: ") + png.message);
  PngHeader header;
  std::string why;
  if (!ReadPngHeader(bytes, header, why)) {
    // A successful begin leaves libpng holding its decoder state, so each early return from here
    // on must free it.
    png_image_free(&png);
    return Refusal("PNG picture " + why);
  }
  // For 600 x 400 pixels of 32 bits the rows take 400 * 2401 = 960400 bytes, so a file of fewer
  // than 874 bytes is refused.
  if (PngRowsBytes(header) > DeflateRatioLimit * bytes.size()) {
    png_image_free(&png);
    return Refusal("PNG picture is too short for its size");
  }
  RgbaImage read = MakeRgbaImage(static_cast<int32_t>(png.width), static_cast<int32_t>(png.height));
  // 16-bit samples of no stated colour space are sRGB to viewers: read as
  // they stand (linear in, linear out: no conversion), then cut to 8 bits.
  const bool asStored = bytes[24] == 16 && !chunks.colourSpace;
  std::vector<uint16_t> wide;
  void* into = read.pixels.data();
  if (asStored) {
    png.format = PNG_FORMAT_LINEAR_RGB_ALPHA;
    // Four 16-bit samples a pixel do not fit in RgbaPixel, hence the separate buffer.
    wide.resize(4 * read.pixels.size());
    into = wide.data();
  } else {
    png.format = PNG_FORMAT_RGBA;
  }
  // libpng writes straight into the pixel vector, so RgbaPixel must stay four packed bytes in the
  // order red, green, blue, alpha.
  static_assert(sizeof(RgbaPixel) == 4 * sizeof(png_byte));
  // No background colour, as the format keeps alpha; a row stride of 0 means rows without padding,
  // as RgbaImage stores them.
  if (!png_image_finish_read(&png, nullptr, into, 0, nullptr)) {
    const std::string damage = png.message;
    png_image_free(&png);
    return Refusal("damaged PNG picture: " + damage);
  }
  png_image_free(&png);
  if (asStored) FromLinear16(wide, read);
  image = std::move(read);
  return {};
}

Verdict ReadPng(std::span<const uint8_t> bytes, RgbaImage& image) {
  // False means either a PNG the quick reader does not handle or a damaged one; libpng then
  // decides which, and words the refusal.
  if (QuickReadPng(bytes, image)) return {};
  return LibpngReadPng(bytes, image);
}

Verdict ReadBmp(std::span<const uint8_t> bytes, RgbaImage& image) {
  if (!RecordFits<BitmapFileRecord>(bytes, 0)) return Refusal("BMP file is too short");
  const auto head = LoadRecord<BitmapFileRecord>(bytes, 0);
  if (head.type != BmpType) return Refusal("not a BMP file");
  dib::Layout layout;
  std::string why;
  if (!dib::ReadLayout(bytes.subspan(sizeof(BitmapFileRecord)), false, layout, why))
    return Refusal("BMP picture " + why);
  // Counted from the start of the file, not from the end of the headers.
  const uint64_t start = head.OffBits();
  if (dib::RunLength(layout)) {
    if (start > bytes.size()) return Refusal("BMP picture is too short for its image");
    // A run of 2 bytes gives at most 255 pixels: a picture claiming many
    // more than its bytes could is refused before its pixels are allocated.
    const uint64_t pixels = uint64_t(layout.width) * uint64_t(layout.height);
    // `start` was checked just above, so the subtraction cannot wrap. Ten bytes of runs allow 1280
    // pixels: 40 x 32 passes, 40 x 33 is refused.
    if (pixels > RunLengthRatioLimit * (bytes.size() - start))
      return Refusal("BMP picture is too short for its size");
    RgbaImage read;
    dib::DecodeRunLength(layout, bytes.subspan(start), read);
    image = std::move(read);
    return {};
  }
  const uint64_t length = dib::RowBytes(layout) * static_cast<uint64_t>(layout.height);
  // Compares against the bytes left instead of adding `start` and `length`, a sum that might wrap.
  // Bytes after the pixels are ignored.
  if (start > bytes.size() || length > bytes.size() - start)
    return Refusal("BMP picture is too short for its image");
  RgbaImage read;
  dib::Decode(layout, bytes.subspan(start, length), {}, read);
  image = std::move(read);
  return {};
}

Verdict ReadPbm(std::span<const uint8_t> bytes, RgbaImage& image) {
  // Also guarantees at least three bytes, so reading bytes[1] and starting at 2 stay in range.
  if (FileKind(bytes) != KindPbm) return Refusal("not a PBM file");
  const bool plain = bytes[1] == '1';
  std::size_t at = 2;
  int32_t width = 0, height = 0;
  if (!ReadNumber(bytes, at, width) || !ReadNumber(bytes, at, height))
    return Refusal("PBM picture has an unreadable header");
  if (!SizeAllowed(static_cast<uint64_t>(width), static_cast<uint64_t>(height)))
    return width <= 0 || height <= 0 ? Refusal("PBM picture has no pixels")
                                     : Refusal(TooLarge("PBM"));
  constexpr RgbaPixel Black{0, 0, 0, 255}, White{255, 255, 255, 255};
  RgbaImage read;
  if (plain) {
    // At least one character a pixel: a header claiming more is refused
    // before its pixels are allocated.
    if (bytes.size() - at < static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
      return Refusal("PBM picture ends before its last row");
    read = MakeRgbaImage(width, height);
    for (auto& pixel : read.pixels) {
      // White space between digits is optional: "101" is three pixels. Skipped spaces and comments
      // use up bytes the length check above counted as pixels, so the end is tested again for each
      // one.
      SkipSpace(bytes, at);
      if (at >= bytes.size() || (bytes[at] != '0' && bytes[at] != '1'))
        return Refusal("PBM picture ends before its last row");
      pixel = bytes[at++] == '1' ? Black : White;
    }
  } else {
    // Exactly one white-space character ends the header.
    if (at >= bytes.size() || !IsSpace(bytes[at]))
      return Refusal("PBM picture has an unreadable header");
    // SkipSpace would be wrong here: the first pixel byte may itself have the value of a space or
    // "#".
    ++at;
    // Rows are padded to whole bytes: 44 pixels take 51 / 8 = 6, and the last 4 bits are never
    // looked at.
    const std::size_t stride = (static_cast<std::size_t>(width) + 7) / 8;
    if (bytes.size() - at < stride * static_cast<std::size_t>(height))
      return Refusal("PBM picture ends before its last row");
    read = MakeRgbaImage(width, height);
    for (int32_t y = 0; y < height; ++y) {
      const auto row = bytes.subspan(at + static_cast<std::size_t>(y) * stride, stride);
      for (int32_t x = 0; x < width; ++x) {
        const auto ux = static_cast<std::size_t>(x);
        // The leftmost pixel is the top bit: x = 10 is bit 5 of byte 1.
        read.At(x, y) = (row[ux / 8] >> (7 - ux % 8)) & 1 ? Black : White;
      }
    }
  }
  image = std::move(read);
  return {};
}

Verdict ReadPicture(std::span<const uint8_t> bytes, RgbaImage& image) {
  switch (FileKind(bytes)) {
    case KindPng:
      return ReadPng(bytes, image);
    case KindBmp:
      return ReadBmp(bytes, image);
    case KindPbm:
      return ReadPbm(bytes, image);
    // Icons and cursors are recognised by FileKind but end here too.
    default:
      return Refusal(std::string(MessageNotAPicture));
  }
}

RgbaImage CropImage(const RgbaImage& image, int32_t x, int32_t y, int32_t w, int32_t h) {
  RgbaImage part = MakeRgbaImage(w, h);
  for (int32_t j = 0; j < part.height; ++j)
    for (int32_t i = 0; i < part.width; ++i) {
      // Added in 64 bits, so an offset near the int32_t limits cannot overflow. With x = -2 the
      // first two columns find no source pixel and stay as MakeRgbaImage made them.
      const int64_t sx = int64_t{x} + i, sy = int64_t{y} + j;
      if (sx >= 0 && sy >= 0 && sx < image.width && sy < image.height)
        part.At(i, j) = image.At(static_cast<int32_t>(sx), static_cast<int32_t>(sy));
    }
  return part;
}

}  // namespace icons
