#include "icons/png_quick.h"

#ifdef MOSAK_QUICK_PNG

#include <libdeflate.h>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "icons/png_header.h"

namespace icons {

namespace {

constexpr std::array<uint8_t, 8> PngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// libpng refuses any chunk but the image data longer than this (its
// PNG_USER_CHUNK_MALLOC_MAX); a file with one is left to it.
constexpr uint32_t ChunkLengthLimit = 8000000;
// A thread's buffers are kept for its next picture up to this size; a larger
// one is given back at once.
constexpr std::size_t KeptBufferBytes = std::size_t{4} << 20;

uint32_t BigLong(const uint8_t* at) {
  return uint32_t{at[0]} << 24 | uint32_t{at[1]} << 16 | uint32_t{at[2]} << 8 | uint32_t{at[3]};
}

bool IsLetter(uint8_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// One thread's decoder and buffers, reused from picture to picture: a batch
// then allocates (and faults in) nothing per file.
struct Scratch {
  libdeflate_decompressor* inflater = libdeflate_alloc_decompressor();
  std::vector<uint8_t> joined;  // the image data of several chunks, joined
  std::vector<uint8_t> rows;    // the inflated rows
  std::vector<uint8_t> zeros;   // the row above the first
  Scratch() = default;
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  ~Scratch() { libdeflate_free_decompressor(inflater); }
  void Trim() {
    for (auto* buffer : {&joined, &rows, &zeros})
      if (buffer->capacity() > KeptBufferBytes) std::vector<uint8_t>().swap(*buffer);
  }
};

// What the chunks say, once all are found sound.
struct Layout {
  uint32_t width = 0, height = 0;
  uint8_t bitDepth = 0, colourType = 0;
  std::array<RgbaPixel, 256> palette{};
  uint32_t paletteEntries = 0;
  bool transparent = false;  // a tRNS chunk for a grey or colour picture
  std::array<uint16_t, 3> key{};
  std::vector<std::span<const uint8_t>> data;  // the image data chunks
};

uint32_t Channels(uint8_t colourType) {
  switch (colourType) {
    case 0:
    case 3:
      return 1;
    case 2:
      return 3;
    case 4:
      return 2;
    default:
      return 4;
  }
}

// The header's fields the quick reader handles: 8 and 16-bit samples of
// every colour type, fewer bits for grey and palette, no interlace.
bool TakeHeader(const uint8_t* field, Layout& layout) {
  layout.width = BigLong(field);
  layout.height = BigLong(field + 4);
  layout.bitDepth = field[8];
  layout.colourType = field[9];
  if (field[10] != 0 || field[11] != 0 || field[12] != 0) return false;
  switch (layout.colourType) {
    case 0:
      return layout.bitDepth == 1 || layout.bitDepth == 2 || layout.bitDepth == 4 ||
             layout.bitDepth == 8 || layout.bitDepth == 16;
    case 3:
      return layout.bitDepth == 1 || layout.bitDepth == 2 || layout.bitDepth == 4 ||
             layout.bitDepth == 8;
    case 2:
    case 4:
    case 6:
      return layout.bitDepth == 8 || layout.bitDepth == 16;
    default:
      return false;
  }
}

bool TakePalette(std::span<const uint8_t> data, Layout& layout) {
  if (layout.colourType != 3 || layout.paletteEntries != 0 || data.empty() ||
      data.size() % 3 != 0 || data.size() / 3 > (std::size_t{1} << layout.bitDepth))
    return false;
  layout.paletteEntries = static_cast<uint32_t>(data.size() / 3);
  for (std::size_t i = 0; i < layout.paletteEntries; ++i)
    layout.palette[i] = {data[3 * i], data[3 * i + 1], data[3 * i + 2], 255};
  return true;
}

bool TakeTransparency(std::span<const uint8_t> data, Layout& layout) {
  const uint32_t largest = (1u << layout.bitDepth) - 1;
  switch (layout.colourType) {
    case 3:
      if (layout.paletteEntries == 0 || data.empty() || data.size() > layout.paletteEntries)
        return false;
      for (std::size_t i = 0; i < data.size(); ++i) layout.palette[i].alpha = data[i];
      return true;
    case 0:
      if (data.size() != 2) return false;
      layout.key[0] = static_cast<uint16_t>(data[0] << 8 | data[1]);
      layout.transparent = true;
      return layout.key[0] <= largest;
    case 2:
      if (data.size() != 6) return false;
      for (std::size_t c = 0; c < 3; ++c) {
        layout.key[c] = static_cast<uint16_t>(data[2 * c] << 8 | data[2 * c + 1]);
        if (layout.key[c] > largest) return false;
      }
      layout.transparent = true;
      return true;
    default:
      return false;
  }
}

// Every chunk to the end one, each CRC checked; false at anything libpng
// might treat otherwise than as plain pixels.
bool ReadChunks(std::span<const uint8_t> bytes, Layout& layout) {
  std::size_t at = PngSignature.size();
  bool header = false, transparency = false, dataSeen = false, dataEnded = false;
  struct {
    bool sRGB = false, gamma = false, chromaticities = false;
  } spaces;
  for (;;) {
    if (bytes.size() - at < 12) return false;
    const uint32_t length = BigLong(bytes.data() + at);
    if (length > ChunkLengthLimit || length > bytes.size() - at - 12) return false;
    const uint8_t* type = bytes.data() + at + 4;
    if (!IsLetter(type[0]) || !IsLetter(type[1]) || !IsLetter(type[2]) || !IsLetter(type[3]))
      return false;
    const std::span<const uint8_t> data = bytes.subspan(at + 8, length);
    if (libdeflate_crc32(0, type, 4 + std::size_t{length}) != BigLong(data.data() + length))
      return false;
    at += 12 + std::size_t{length};
    const std::string_view name(reinterpret_cast<const char*>(type), 4);
    if (!header) {
      if (name != "IHDR" || length != 13 || !TakeHeader(data.data(), layout)) return false;
      header = true;
      continue;
    }
    if (name == "IDAT") {
      if (dataEnded || (layout.colourType == 3 && layout.paletteEntries == 0)) return false;
      dataSeen = true;
      layout.data.push_back(data);
      continue;
    }
    dataEnded = dataSeen;
    if (name == "IEND") return length == 0 && dataSeen;
    if (name == "PLTE") {
      if (dataSeen || transparency || !TakePalette(data, layout)) return false;
    } else if (name == "tRNS") {
      if (dataSeen || transparency || !TakeTransparency(data, layout)) return false;
      transparency = true;
    } else if (layout.bitDepth == 16 &&
               (name == "sRGB" || name == "gAMA" || name == "cHRM" || name == "iCCP")) {
      // 16-bit samples are read as they stand only where nothing says how
      // they map to light.
      return false;
    } else if (name == "sRGB") {
      // The colour space every picture is taken in: no conversion.
      if (dataSeen || spaces.sRGB || spaces.chromaticities || length != 1 || data[0] > 3)
        return false;
      spaces.sRGB = true;
    } else if (name == "gAMA") {
      // sRGB's own gamma (1 / 2.2) is no conversion; any other is one.
      const uint32_t gamma = length == 4 ? BigLong(data.data()) : 0;
      if (dataSeen || spaces.gamma || layout.paletteEntries != 0 ||
          (gamma != 45455 && gamma != 45454))
        return false;
      spaces.gamma = true;
    } else if (name == "cHRM") {
      // The primaries matter only to a conversion to grey, which is not made.
      if (dataSeen || spaces.sRGB || spaces.chromaticities || layout.paletteEntries != 0 ||
          length != 32)
        return false;
      spaces.chromaticities = true;
    } else if (name == "iCCP" || name == "IHDR" || (type[0] & 0x20) == 0) {
      // A colour profile, a second header, or a critical chunk unknown here.
      return false;
    }
    // Any other chunk is ancillary and leaves the pixels alone.
  }
}

uint8_t Paeth(uint8_t a, uint8_t b, uint8_t c) {
  const int pa = std::abs(int{b} - int{c});
  const int pb = std::abs(int{a} - int{c});
  const int pc = std::abs(int{a} + int{b} - 2 * int{c});
  if (pa <= pb && pa <= pc) return a;
  return pb <= pc ? b : c;
}

#ifdef __SSE2__
// Four 8-bit samples widened to 16 bits, and back.
__m128i Widen(const uint8_t* at) {
  int32_t word = 0;
  std::memcpy(&word, at, 4);
  return _mm_unpacklo_epi8(_mm_cvtsi32_si128(word), _mm_setzero_si128());
}
void Narrow(__m128i value, uint8_t* at) {
  const int32_t word = _mm_cvtsi128_si32(_mm_packus_epi16(value, value));
  std::memcpy(at, &word, 4);
}
__m128i Magnitude(__m128i value) {
  return _mm_max_epi16(value, _mm_sub_epi16(_mm_setzero_si128(), value));
}

// The filters whose each pixel waits on the one before, for 4-byte pixels:
// a pixel's four samples at once.
bool UnfilterFour(uint8_t filter, const uint8_t* in, const uint8_t* up, uint8_t* out,
                  std::size_t length) {
  const __m128i mask = _mm_set1_epi16(0xFF);
  __m128i a = _mm_setzero_si128(), c = _mm_setzero_si128();
  switch (filter) {
    case 1:
      for (std::size_t i = 0; i < length; i += 4) {
        a = _mm_and_si128(_mm_add_epi16(Widen(in + i), a), mask);
        Narrow(a, out + i);
      }
      return true;
    case 3:
      for (std::size_t i = 0; i < length; i += 4) {
        const __m128i average = _mm_srli_epi16(_mm_add_epi16(a, Widen(up + i)), 1);
        a = _mm_and_si128(_mm_add_epi16(Widen(in + i), average), mask);
        Narrow(a, out + i);
      }
      return true;
    case 4:
      for (std::size_t i = 0; i < length; i += 4) {
        const __m128i b = Widen(up + i);
        const __m128i towardsB = _mm_sub_epi16(b, c), towardsA = _mm_sub_epi16(a, c);
        const __m128i pa = Magnitude(towardsB), pb = Magnitude(towardsA);
        const __m128i pc = Magnitude(_mm_add_epi16(towardsA, towardsB));
        // a where pa <= pb and pa <= pc; else b where pb <= pc; else c.
        const __m128i notA = _mm_or_si128(_mm_cmpgt_epi16(pa, pb), _mm_cmpgt_epi16(pa, pc));
        const __m128i notB = _mm_cmpgt_epi16(pb, pc);
        const __m128i bOrC = _mm_or_si128(_mm_and_si128(notB, c), _mm_andnot_si128(notB, b));
        const __m128i predicted =
            _mm_or_si128(_mm_and_si128(notA, bOrC), _mm_andnot_si128(notA, a));
        a = _mm_and_si128(_mm_add_epi16(Widen(in + i), predicted), mask);
        Narrow(a, out + i);
        c = b;
      }
      return true;
    default:
      return false;
  }
}
#endif

// Undoes one row's filter: `in` the filtered bytes, `up` the row above
// (unfiltered), `out` the result (may be `in`); `step` bytes a pixel.
template <std::size_t step>
void Unfilter(uint8_t filter, const uint8_t* in, const uint8_t* up, uint8_t* out,
              std::size_t length) {
#ifdef __SSE2__
  if (step == 4 && UnfilterFour(filter, in, up, out, length)) return;
#endif
  switch (filter) {
    case 0:
      if (out != in) std::memcpy(out, in, length);
      return;
    case 1:
      for (std::size_t i = 0; i < std::min(step, length); ++i) out[i] = in[i];
      for (std::size_t i = step; i < length; ++i)
        out[i] = static_cast<uint8_t>(in[i] + out[i - step]);
      return;
    case 2: {
      std::size_t i = 0;
#ifdef __SSE2__
      // `out` may be `in` itself, never another row: sixteen bytes at once.
      for (; i + 16 <= length; i += 16) {
        const __m128i sum = _mm_add_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i)),
                                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(up + i)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), sum);
      }
#endif
      for (; i < length; ++i) out[i] = static_cast<uint8_t>(in[i] + up[i]);
      return;
    }
    case 3:
      for (std::size_t i = 0; i < std::min(step, length); ++i)
        out[i] = static_cast<uint8_t>(in[i] + (up[i] >> 1));
      for (std::size_t i = step; i < length; ++i)
        out[i] = static_cast<uint8_t>(in[i] + ((unsigned{out[i - step]} + up[i]) >> 1));
      return;
    default:
      for (std::size_t i = 0; i < std::min(step, length); ++i)
        out[i] = static_cast<uint8_t>(in[i] + up[i]);
      for (std::size_t i = step; i < length; ++i)
        out[i] = static_cast<uint8_t>(in[i] + Paeth(out[i - step], up[i], up[i - step]));
      return;
  }
}

// Every row's filter in place; rows[y * (stride + 1)] is row y's filter byte.
template <std::size_t step>
void UnfilterRows(uint8_t* rows, const uint8_t* zeros, std::size_t stride, std::size_t height) {
  const uint8_t* up = zeros;
  for (std::size_t y = 0; y < height; ++y) {
    uint8_t* row = rows + y * (stride + 1);
    Unfilter<step>(row[0], row + 1, up, row + 1, stride);
    up = row + 1;
  }
}

void UnfilterAll(uint8_t* rows, const uint8_t* zeros, std::size_t stride, std::size_t height,
                 std::size_t step) {
  switch (step) {
    case 1:
      return UnfilterRows<1>(rows, zeros, stride, height);
    case 2:
      return UnfilterRows<2>(rows, zeros, stride, height);
    case 3:
      return UnfilterRows<3>(rows, zeros, stride, height);
    case 4:
      return UnfilterRows<4>(rows, zeros, stride, height);
    case 6:
      return UnfilterRows<6>(rows, zeros, stride, height);
    default:
      return UnfilterRows<8>(rows, zeros, stride, height);
  }
}

// Sample x of a row of `depth`-bit samples (depth < 8 packed from the top bit).
uint32_t Sample(const uint8_t* row, std::size_t x, uint8_t depth) {
  if (depth == 8) return row[x];
  const std::size_t bit = x * depth;
  return (row[bit / 8] >> (8 - depth - bit % 8)) & ((1u << depth) - 1);
}

// 16-bit rows as libpng reads them when nothing says how they map to light
// (linear in, linear out, so no conversion): colour premultiplied by alpha
// as it composes on black, then brought back to straight 8-bit samples as
// the libpng reader does with them.
void Expand16(const Layout& layout, const uint8_t* rows, std::size_t stride, RgbaImage& image) {
  const std::size_t width = layout.width, height = layout.height;
  const uint32_t channels = Channels(layout.colourType);
  const auto premultiplied = [](uint32_t value, uint32_t alpha) {
    const uint32_t sum = value * alpha + 32768;
    return ((sum + (sum >> 16)) >> 16) & 0xFFFF;
  };
  const auto eight = [](uint32_t value) {
    return static_cast<uint8_t>((value * 255 + 32767) / 65535);
  };
  image.width = static_cast<int32_t>(width);
  image.height = static_cast<int32_t>(height);
  image.pixels.resize(width * height);
  RgbaPixel* out = image.pixels.data();
  for (std::size_t y = 0; y < height; ++y) {
    const uint8_t* row = rows + y * (stride + 1) + 1;
    for (std::size_t x = 0; x < width; ++x, row += 2 * channels) {
      std::array<uint32_t, 4> sample{};
      for (std::size_t c = 0; c < channels; ++c)
        sample[c] = uint32_t{row[2 * c]} << 8 | row[2 * c + 1];
      std::array<uint32_t, 3> colour{};
      uint32_t alpha = 65535;
      switch (layout.colourType) {
        case 0:
          colour = {sample[0], sample[0], sample[0]};
          if (layout.transparent && sample[0] == layout.key[0]) alpha = 0;
          break;
        case 2:
          colour = {sample[0], sample[1], sample[2]};
          if (layout.transparent && sample[0] == layout.key[0] && sample[1] == layout.key[1] &&
              sample[2] == layout.key[2])
            alpha = 0;
          break;
        case 4:
          colour = {sample[0], sample[0], sample[0]};
          alpha = sample[1];
          break;
        default:
          colour = {sample[0], sample[1], sample[2]};
          alpha = sample[3];
          break;
      }
      if (alpha == 0) {
        *out++ = {0, 0, 0, 0};
        continue;
      }
      const auto straight = [&](uint32_t value) {
        const uint32_t stored = alpha == 65535 ? value : premultiplied(value, alpha);
        return eight(std::min<uint32_t>(65535, (stored * 65535 + alpha / 2) / alpha));
      };
      *out++ = {straight(colour[0]), straight(colour[1]), straight(colour[2]), eight(alpha)};
    }
  }
}

// The pixels from unfiltered rows, as libpng's expansion gives them: grey
// scaled to 8 bits, a tRNS key's pixels transparent, palette entries looked
// up. False (nothing written) for a palette index beyond the palette.
bool Expand(const Layout& layout, const uint8_t* rows, std::size_t stride, RgbaImage& image) {
  const std::size_t width = layout.width, height = layout.height;
  const uint8_t depth = layout.bitDepth;
  if (layout.colourType == 3) {
    for (std::size_t y = 0; y < height; ++y)
      for (std::size_t x = 0; x < width; ++x)
        if (Sample(rows + y * (stride + 1) + 1, x, depth) >= layout.paletteEntries) return false;
  }
  image.width = static_cast<int32_t>(width);
  image.height = static_cast<int32_t>(height);
  image.pixels.resize(width * height);
  RgbaPixel* out = image.pixels.data();
  const uint32_t scale = 255 / ((1u << depth) - 1);
  for (std::size_t y = 0; y < height; ++y) {
    const uint8_t* row = rows + y * (stride + 1) + 1;
    switch (layout.colourType) {
      case 0:
        for (std::size_t x = 0; x < width; ++x) {
          const uint32_t value = Sample(row, x, depth);
          const auto grey = static_cast<uint8_t>(value * scale);
          const bool clear = layout.transparent && value == layout.key[0];
          *out++ = {grey, grey, grey, static_cast<uint8_t>(clear ? 0 : 255)};
        }
        break;
      case 2:
        for (std::size_t x = 0; x < width; ++x, row += 3) {
          const bool clear = layout.transparent && row[0] == layout.key[0] &&
                             row[1] == layout.key[1] && row[2] == layout.key[2];
          *out++ = {row[0], row[1], row[2], static_cast<uint8_t>(clear ? 0 : 255)};
        }
        break;
      case 3:
        for (std::size_t x = 0; x < width; ++x) *out++ = layout.palette[Sample(row, x, depth)];
        break;
      case 4:
        for (std::size_t x = 0; x < width; ++x, row += 2) *out++ = {row[0], row[0], row[0], row[1]};
        break;
      default:
        std::memcpy(out, row, 4 * width);
        out += width;
        break;
    }
  }
  return true;
}

bool Decode(std::span<const uint8_t> bytes, Scratch& scratch, RgbaImage& image) {
  if (bytes.size() < PngSignature.size() ||
      !std::equal(PngSignature.begin(), PngSignature.end(), bytes.begin()))
    return false;
  PngHeader header;
  std::string why;
  if (!ReadPngHeader(bytes, header, why)) return false;
  const uint64_t rowsBytes = PngRowsBytes(header);
  if (rowsBytes > DeflateRatioLimit * bytes.size()) return false;
  Layout layout;
  if (!ReadChunks(bytes, layout)) return false;

  std::span<const uint8_t> stream = layout.data.front();
  if (layout.data.size() > 1) {
    scratch.joined.clear();
    for (const auto& part : layout.data)
      scratch.joined.insert(scratch.joined.end(), part.begin(), part.end());
    stream = scratch.joined;
  }
  // libpng's inflater keeps the window the stream's header names: a stream
  // that names less than 32 KB is taken only when the rows fit in it, so that
  // no distance can reach further back than that window holds.
  if (stream.size() < 2 || (stream[0] & 0x0F) != 8 ||
      (stream[0] >> 4 < 7 && rowsBytes > (uint64_t{1} << ((stream[0] >> 4) + 8))))
    return false;
  const auto size = static_cast<std::size_t>(rowsBytes);
  scratch.rows.resize(size);
  std::size_t used = 0;
  if (libdeflate_zlib_decompress_ex(scratch.inflater, stream.data(), stream.size(),
                                    scratch.rows.data(), size, &used,
                                    nullptr) != LIBDEFLATE_SUCCESS ||
      used != stream.size())
    return false;

  const std::size_t stride =
      (std::size_t{layout.width} * Channels(layout.colourType) * layout.bitDepth + 7) / 8;
  uint8_t* rows = scratch.rows.data();
  for (std::size_t y = 0; y < layout.height; ++y)
    if (rows[y * (stride + 1)] > 4) return false;
  if (scratch.zeros.size() < stride) scratch.zeros.assign(stride, 0);
  const std::size_t step =
      std::max<std::size_t>(1, Channels(layout.colourType) * layout.bitDepth / 8);
  if (layout.colourType == 6 && layout.bitDepth == 8) {
    // Colour and alpha in 8 bits, the pixels' own form: each row unfiltered
    // straight into the picture, the row above read from there.
    image.width = static_cast<int32_t>(layout.width);
    image.height = static_cast<int32_t>(layout.height);
    image.pixels.resize(std::size_t{layout.width} * layout.height);
    auto* out = reinterpret_cast<uint8_t*>(image.pixels.data());
    const uint8_t* up = scratch.zeros.data();
    for (std::size_t y = 0; y < layout.height; ++y, out += stride) {
      const uint8_t* row = rows + y * (stride + 1);
      Unfilter<4>(row[0], row + 1, up, out, stride);
      up = out;
    }
    return true;
  }
  UnfilterAll(rows, scratch.zeros.data(), stride, layout.height, step);
  if (layout.bitDepth == 16) {
    Expand16(layout, rows, stride, image);
    return true;
  }
  return Expand(layout, rows, stride, image);
}

}  // namespace

bool HasQuickPngReader() {
  return true;
}

bool QuickReadPng(std::span<const uint8_t> bytes, RgbaImage& image) {
  thread_local Scratch scratch;
  if (scratch.inflater == nullptr) return false;
  const bool decoded = Decode(bytes, scratch, image);
  scratch.Trim();
  return decoded;
}

}  // namespace icons

#else

namespace icons {

bool HasQuickPngReader() {
  return false;
}

bool QuickReadPng(std::span<const uint8_t>, RgbaImage&) {
  return false;
}

}  // namespace icons

#endif
