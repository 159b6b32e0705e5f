// The quick PNG reader held to libpng's reading of the same bytes, byte for
// byte: PNGs of every colour type, bit depth, interlace and transparency,
// with and without colour space chunks, each filter, small windows and
// split data, written by libpng here; and hand-made damaged ones. Where the
// quick reader declines, ReadPng must answer as libpng does, message and all.

#include "icons/png_quick.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "icons/picture.h"

namespace {

using icons::RgbaImage;
using icons::RgbaPixel;
using Bytes = std::vector<uint8_t>;

// What a decline must leave alone.
RgbaImage Sentinel() {
  // No case here writes a 50 by 50 picture, and the fill is one odd colour, so a reader that
  // resized the picture or touched even one pixel no longer compares equal to it.
  return icons::MakeRgbaImage(50, 50, {1, 2, 3, 4});
}

// `quick`: whether the quick reader is expected to take the file (in a build
// that has it); nullopt: either way. Answers whether it took it.
bool ExpectSameAsLibpng(const Bytes& png, std::optional<bool> quick, const std::string& what) {
  // The libpng reading comes first because its verdict and pixels are the measure for both the
  // quick reader and ReadPng below.
  RgbaImage slow;
  const icons::Verdict verdict = icons::LibpngReadPng(png, slow);
  RgbaImage fast = Sentinel();
  const bool taken = icons::QuickReadPng(png, fast);
  // Where HasQuickPngReader() is false the expectation becomes "not taken" for every file, so the
  // same tables of cases serve both kinds of build.
  if (quick) {
    EXPECT_EQ(taken, *quick && icons::HasQuickPngReader()) << what;
  }
  // Taking a file that libpng refuses is a failure in itself, whatever the pixels; declining one
  // that libpng reads is a failure only when `quick` says true.
  if (taken) {
    EXPECT_TRUE(verdict.ok()) << what << ": libpng says " << verdict.message;
    EXPECT_EQ(fast.width, slow.width) << what;
    EXPECT_EQ(fast.height, slow.height) << what;
    // The loop below indexes `fast` up to the size of `slow`, so pictures of different sizes must
    // not reach it.
    if (!verdict.ok() || fast.pixels.size() != slow.pixels.size()) return taken;
    for (std::size_t k = 0; k < slow.pixels.size(); ++k) {
      const RgbaPixel &a = fast.pixels[k], &b = slow.pixels[k];
      if (a == b) continue;
      ADD_FAILURE() << what << " pixel " << k << ": " << int{a.red} << "," << int{a.green} << ","
                    << int{a.blue} << "," << int{a.alpha} << " against " << int{b.red} << ","
                    << int{b.green} << "," << int{b.blue} << "," << int{b.alpha};
      // One differing pixel per picture is enough; a 256 x 256 case could otherwise print 65536
      // messages.
      break;
    }
  } else {
    EXPECT_EQ(fast.pixels, Sentinel().pixels) << what << ": a decline changed the picture";
  }
  // Checked whether or not the quick reader took the file: ReadPng gives libpng's result and
  // message, and leaves the caller's picture as it was when the verdict is a failure.
  RgbaImage read = Sentinel();
  const icons::Verdict answer = icons::ReadPng(png, read);
  EXPECT_EQ(answer.result, verdict.result) << what;
  EXPECT_EQ(answer.message, verdict.message) << what;
  EXPECT_EQ(read.pixels, verdict.ok() ? slow.pixels : Sentinel().pixels) << what;
  return taken;
}

// One PNG to be written by Write. The defaults give an 8-bit RGBA picture with no colour space
// chunks, and each test sets only the fields it varies.
struct Written {
  int colourType = PNG_COLOR_TYPE_RGB_ALPHA;
  int bitDepth = 8;
  bool interlace = false;
  bool transparency = false;  // a tRNS chunk (grey, colour, palette)
  // The colour space chunks: sRGB, gAMA (0: none), cHRM.
  bool srgb = false;
  // In units of 1/100000, as the gAMA chunk stores it: 45455 is 0.45455.
  uint32_t gamma = 0;
  bool primaries = false;
  int filter = PNG_ALL_FILTERS;
  // Base two logarithm of the zlib window: 15 asks for 32768 bytes.
  int windowBits = 15;
  std::size_t chunkBytes = 8192;  // of each IDAT
  // An odd width makes packed rows end inside a byte: 37 one-bit samples fill four bytes and five
  // bits of a fifth.
  int32_t width = 37, height = 23;
  bool noise = false;  // samples of any value, not a few
};

// libpng's write callback. The io pointer is the vector handed to png_set_write_fn, and libpng
// calls this once per piece, so it must append and never replace.
void Append(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// A PNG as libpng writes it. Samples come from a few values, so that a tRNS
// key matches some pixels.
Bytes Write(const Written& w) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    ADD_FAILURE() << "libpng could not write the case";
    return {};
  }
  png_set_write_fn(png, &out, Append, nullptr);
  png_set_IHDR(png, info, static_cast<png_uint_32>(w.width), static_cast<png_uint_32>(w.height),
               w.bitDepth, w.colourType, w.interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // One filter flag pins every row to that filter; PNG_ALL_FILTERS lets libpng choose row by row.
  png_set_filter(png, 0, w.filter);
  png_set_compression_window_bits(png, w.windowBits);
  // libpng starts a new IDAT each time this buffer fills, so its size decides how finely the
  // stream is split.
  png_set_compression_buffer_size(png, w.chunkBytes);
  const int channels = w.colourType == PNG_COLOR_TYPE_RGB          ? 3
                       : w.colourType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                       : w.colourType == PNG_COLOR_TYPE_RGB_ALPHA  ? 4
                                                                   : 1;
  // The largest sample the depth can hold: 15 for 4 bits, 65535 for 16.
  const uint32_t largest = (1u << w.bitDepth) - 1;
  // A 4-bit palette gets all 16 entries, an 8-bit one only 200 of 256. Palette samples are drawn
  // modulo this count, so no index falls outside the palette.
  const uint32_t entries = std::min(largest + 1, 200u);
  std::vector<png_color> palette(entries);
  // Seeded by colour type and depth alone, so cases that differ only in filter, window or chunk
  // size hold the same samples.
  std::mt19937 random(static_cast<unsigned>(w.colourType * 100 + w.bitDepth));
  for (auto& c : palette)
    c = {static_cast<png_byte>(random()), static_cast<png_byte>(random()),
         static_cast<png_byte>(random())};
  if (w.colourType == PNG_COLOR_TYPE_PALETTE)
    png_set_PLTE(png, info, palette.data(), static_cast<int>(entries));
  // At depth 8 these are 0, 85, 255 and 128; at depth 1 they shrink to 0, 0, 1 and 1.
  const std::array<uint32_t, 4> values = {0, largest / 3, largest, largest / 2 + 1};
  if (w.transparency) {
    // Fewer alphas than palette entries where there are more than two: 16 entries get 9, and the
    // PNG rules make the remaining 7 opaque.
    std::vector<png_byte> alphas(entries / 2 + 1);
    for (auto& a : alphas) a = static_cast<png_byte>(random());
    // The key is built from the values the samples are drawn from. At depth 8 the grey key is 85,
    // and the colour key (85, 255, 0) matches about one pixel in 64. libpng writes the alphas or
    // the key, whichever the colour type calls for.
    png_color_16 key{};
    key.gray = key.red = static_cast<png_uint_16>(values[1]);
    key.green = static_cast<png_uint_16>(values[2]);
    key.blue = static_cast<png_uint_16>(values[0]);
    png_set_tRNS(png, info, alphas.data(), static_cast<int>(alphas.size()), &key);
  }
  if (w.srgb) png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
  if (w.gamma != 0) png_set_gAMA_fixed(png, info, static_cast<png_fixed_point>(w.gamma));
  // White point, red, green and blue as x, y pairs in units of 1/100000; they are the sRGB
  // primaries.
  if (w.primaries)
    png_set_cHRM_fixed(png, info, 31270, 32900, 64000, 33000, 30000, 60000, 15000, 6000);
  // Set before png_write_info, so it lands ahead of the data. Its 26 bytes of content are counted
  // in WrittenDataStart, which must change with the key or the text.
  png_text text{};
  text.compression = PNG_TEXT_COMPRESSION_NONE;
  text.key = const_cast<char*>("Comment");
  text.text = const_cast<char*>("an ancillary chunk");
  png_set_text(png, info, &text, 1);
  png_write_info(png, info);
  // Rounded up to whole bytes: 37 samples of 1 bit need (37 + 7) / 8 = 5.
  const std::size_t rowBytes =
      (static_cast<std::size_t>(w.width) * static_cast<std::size_t>(channels * w.bitDepth) + 7) / 8;
  std::vector<Bytes> rows(static_cast<std::size_t>(w.height), Bytes(rowBytes));
  for (auto& row : rows) {
    for (int32_t x = 0; x < w.width * channels; ++x) {
      const uint32_t value = w.colourType == PNG_COLOR_TYPE_PALETTE
                                 ? static_cast<uint32_t>(random()) % entries
                             : w.noise ? static_cast<uint32_t>(random()) & largest
                                       : values[random() % 4];
      const auto ux = static_cast<std::size_t>(x);
      if (w.bitDepth == 16) {
        // PNG stores 16-bit samples high byte first.
        row[2 * ux] = static_cast<uint8_t>(value >> 8);
        row[2 * ux + 1] = static_cast<uint8_t>(value);
      } else if (w.bitDepth == 8) {
        row[ux] = static_cast<uint8_t>(value);
      } else {
        // Samples are packed from the high end of each byte. At depth 2, sample 1 starts at bit 2
        // and is shifted left by 8 - 2 - 2 = 4. The rows start zeroed, so OR is enough to set it.
        const std::size_t bit = ux * static_cast<std::size_t>(w.bitDepth);
        row[bit / 8] = static_cast<uint8_t>(
            row[bit / 8] | value << (8 - static_cast<std::size_t>(w.bitDepth) - bit % 8));
      }
    }
  }
  std::vector<png_bytep> pointers;
  for (auto& row : rows) pointers.push_back(row.data());
  // For an interlaced picture libpng goes through the rows again for each Adam7 pass, so all of
  // them must be in memory by now.
  png_write_image(png, pointers.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

// Labels a failure with the fields that most tests vary. Size and noise are left out, so tests
// that vary those add them to the label themselves.
std::string Name(const Written& w) {
  return "type " + std::to_string(w.colourType) + " depth " + std::to_string(w.bitDepth) +
         (w.interlace ? " interlaced" : "") + (w.transparency ? " tRNS" : "") +
         (w.srgb ? " sRGB" : "") + (w.gamma ? " gAMA " + std::to_string(w.gamma) : "") +
         (w.primaries ? " cHRM" : "") + " filter " + std::to_string(w.filter) + " window " +
         std::to_string(w.windowBits) + " chunks " + std::to_string(w.chunkBytes);
}

// Covers the fifteen pairs of colour type and depth that PNG allows, crossed with interlace, tRNS
// and six choices of colour space chunks.
TEST(QuickPngTest, EveryKindLibpngWritesReadsAsLibpngReadsIt) {
  const std::vector<std::pair<int, int>> kinds = {
      {PNG_COLOR_TYPE_GRAY, 1},        {PNG_COLOR_TYPE_GRAY, 2},
      {PNG_COLOR_TYPE_GRAY, 4},        {PNG_COLOR_TYPE_GRAY, 8},
      {PNG_COLOR_TYPE_GRAY, 16},       {PNG_COLOR_TYPE_RGB, 8},
      {PNG_COLOR_TYPE_RGB, 16},        {PNG_COLOR_TYPE_PALETTE, 1},
      {PNG_COLOR_TYPE_PALETTE, 2},     {PNG_COLOR_TYPE_PALETTE, 4},
      {PNG_COLOR_TYPE_PALETTE, 8},     {PNG_COLOR_TYPE_GRAY_ALPHA, 8},
      {PNG_COLOR_TYPE_GRAY_ALPHA, 16}, {PNG_COLOR_TYPE_RGB_ALPHA, 8},
      {PNG_COLOR_TYPE_RGB_ALPHA, 16}};
  for (const auto& [type, depth] : kinds)
    for (const bool interlace : {false, true})
      for (const bool transparency : {false, true})
        for (const auto& [srgb, gamma, primaries] :
             std::vector<std::tuple<bool, uint32_t, bool>>{{false, 0, false},
                                                           {true, 0, false},
                                                           {false, 45455, false},
                                                           {false, 100000, false},
                                                           {false, 0, true},
                                                           {false, 45455, true}}) {
          // PNG forbids tRNS in the types that carry an alpha channel.
          if (transparency && (type & PNG_COLOR_MASK_ALPHA)) continue;
          Written w;
          w.colourType = type;
          w.bitDepth = depth;
          w.interlace = interlace;
          w.transparency = transparency;
          w.srgb = srgb;
          w.gamma = gamma;
          w.primaries = primaries;
          const bool stated = srgb || gamma != 0 || primaries;
          // What the quick reader is expected to take: never an interlaced file; up to 8 bits, one
          // with no gAMA or with 45455, whatever sRGB or cHRM says; at 16 bits, only one with no
          // colour space chunk. So gAMA 100000 is declined at every depth, and sRGB alone only at
          // depth 16.
          const bool quick = !interlace && (depth <= 8 ? gamma == 0 || gamma == 45455 : !stated);
          ExpectSameAsLibpng(Write(w), quick, Name(w));
        }
}

// Where Write's first data chunk's bytes begin: after the signature, the
// header and the text chunk ("Comment", a zero, "an ancillary chunk").
constexpr std::size_t WrittenDataStart = 8 + 25 + 12 + 26 + 8;

// The other 16-bit cases draw each sample, alpha included, from four values. Noise over 65536
// pixels brings in arbitrary pairs of colour and alpha, where a rounding that is off by one would
// show.
TEST(QuickPngTest, SixteenBitSamplesOfAnyValueReadAsLibpngReadsThem) {
  // Premultiplied by alpha and back, every rounding as libpng's.
  for (const int type : {PNG_COLOR_TYPE_RGB_ALPHA, PNG_COLOR_TYPE_GRAY_ALPHA, PNG_COLOR_TYPE_RGB}) {
    Written w;
    w.colourType = type;
    w.bitDepth = 16;
    w.width = w.height = 256;
    w.noise = true;
    ExpectSameAsLibpng(Write(w), true, Name(w) + " noise");
  }
}

// The types run from four bytes a pixel down to half a byte, because Sub, Average and Paeth look
// back one whole pixel, or one byte when pixels are smaller.
TEST(QuickPngTest, EachFilterWindowAndSplitReadsAsLibpngReadsIt) {
  for (const auto& [type, depth] : std::vector<std::pair<int, int>>{{PNG_COLOR_TYPE_RGB_ALPHA, 8},
                                                                    {PNG_COLOR_TYPE_RGB, 8},
                                                                    {PNG_COLOR_TYPE_GRAY_ALPHA, 8},
                                                                    {PNG_COLOR_TYPE_GRAY, 8},
                                                                    {PNG_COLOR_TYPE_PALETTE, 4}})
    for (const int filter : {PNG_FILTER_NONE, PNG_FILTER_SUB, PNG_FILTER_UP, PNG_FILTER_AVG,
                             PNG_FILTER_PAETH, PNG_ALL_FILTERS}) {
      Written w;
      w.colourType = type;
      w.bitDepth = depth;
      w.filter = filter;
      w.chunkBytes = 100;  // many IDAT chunks
      ExpectSameAsLibpng(Write(w), true, Name(w));
    }
  // A window smaller than the rows: left to libpng, whose inflater keeps
  // only that much; one that holds them all is read quickly.
  for (const int bits : {8, 9, 12, 15})
    for (const int32_t side : {8, 64}) {
      Written w;
      w.windowBits = bits;
      w.width = w.height = side;
      const Bytes png = Write(w);
      // libpng narrows the window to the data; the stream's header says.
      ASSERT_EQ(std::string(png.begin() + WrittenDataStart - 4, png.begin() + WrittenDataStart),
                "IDAT");
      // The high four bits of a zlib stream's first byte hold the window's logarithm less 8: 0x78
      // gives 7, hence 1 << 15 = 32768.
      const std::size_t window = std::size_t{1} << ((png.at(WrittenDataStart) >> 4) + 8);
      // Each RGBA row is 4 * side bytes and a filter byte. Side 8 makes 264 bytes, too many for a
      // window of 256 but not for 512; side 64 makes 16448 and needs the full 32768.
      const bool fits = window >= static_cast<std::size_t>(side * (4 * side + 1));
      ExpectSameAsLibpng(png, fits, Name(w) + " side " + std::to_string(side));
    }
}

// A PNG built chunk by chunk, for what libpng never writes.
void Chunk(Bytes& png, const std::string& type, const Bytes& data, bool goodCrc = true) {
  // The length field counts the data alone, without type or CRC.
  const auto length = static_cast<uint32_t>(data.size());
  for (const int shift : {24, 16, 8, 0}) png.push_back(static_cast<uint8_t>(length >> shift));
  // Taken after the length is pushed, because a chunk's CRC covers its type and data but not its
  // length.
  const std::size_t start = png.size();
  png.insert(png.end(), type.begin(), type.end());
  png.insert(png.end(), data.begin(), data.end());
  uLong crc = crc32(0, png.data() + start, static_cast<uInt>(png.size() - start));
  if (!goodCrc) crc ^= 1;
  for (const int shift : {24, 16, 8, 0}) png.push_back(static_cast<uint8_t>(crc >> shift));
}

// The buffer starts at zlib's worst case and is cut to the length compress2 reports. Without the
// cut, spare bytes would follow the stream, which is a damage case of its own below.
Bytes Deflate(const Bytes& raw) {
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  Bytes out(size);
  compress2(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 9);
  out.resize(size);
  return out;
}

using Chunks = std::vector<std::pair<std::string, Bytes>>;

// One hand-made file. `change` is a bare function pointer, so the lambdas in the table capture
// nothing and work only through their four arguments.
struct Made {
  const char* name;
  bool quick;
  // Changes the parts before they are joined: the header's fields, the
  // filtered rows, the chunks from the data on (empty: the rows deflated in
  // one IDAT), extra chunks before the data.
  void (*change)(Bytes& header, Bytes& rows, Chunks& data, Bytes& before);
};

// An 8 x 4 palette picture, its rows Sub-filtered, so that every step runs.
Bytes Make(const Made& made) {
  // Width 8, height 4, depth 8, colour type 3 (palette), then compression, filter and interlace
  // methods, all 0. Byte 12 is the one the interlaced case sets.
  Bytes header = {0, 0, 0, 8, 0, 0, 0, 4, 8, 3, 0, 0, 0};
  Bytes rows;
  for (int y = 0; y < 4; ++y) {
    // Each row is 9 bytes and opens with its filter: none for row 0, Sub for the others. So
    // rows[9] is the filter of row 1, and rows[3] is the third pixel of row 0.
    rows.push_back(y == 0 ? 0 : 1);
    for (int x = 0; x < 8; ++x)
      rows.push_back(static_cast<uint8_t>((x + y) % 3 - (y == 0 || x == 0 ? 0 : (x - 1 + y) % 3)));
  }
  Chunks data;
  Bytes before;
  // Runs before anything is deflated or given a CRC, so altered rows still travel in a sound
  // stream and only the intended damage is met. A case that fills `data` has to deflate the rows
  // itself.
  made.change(header, rows, data, before);
  if (data.empty()) data.emplace_back("IDAT", Deflate(rows));
  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Chunk(png, "IHDR", header);
  // Three colours, for the indices 0 to 2 that the rows hold.
  Chunk(png, "PLTE", {10, 20, 30, 200, 100, 0, 255, 255, 255});
  // Entry 0 is fully transparent and entry 1 half so; entry 2 has no alpha here and is opaque.
  Chunk(png, "tRNS", {0, 128});
  // The extra chunks always follow PLTE and tRNS, which is what makes the late gAMA and the second
  // tRNS cases out of order.
  png.insert(png.end(), before.begin(), before.end());
  for (const auto& [type, bytes] : data) Chunk(png, type, bytes);
  Chunk(png, "IEND", {});
  return png;
}

TEST(QuickPngTest, HandMadeOddAndDamagedFilesReadAsLibpngReadsThem) {
  using B = Bytes;
  using C = Chunks;
  const std::vector<Made> cases = {
      {"plain", true, [](B&, B&, C&, B&) {}},
      {"unknown ancillary chunks", true,
       [](B&, B& rows, C& data, B& before) {
         Chunk(before, "vpAg", {1, 2, 3});
         data = {{"IDAT", Deflate(rows)}, {"tEXt", {'a', 0, 'b'}}};
       }},
      {"bad ancillary CRC", false,
       [](B&, B&, C&, B& before) { Chunk(before, "vpAg", {1}, false); }},
      {"unknown critical chunk", false, [](B&, B&, C&, B& before) { Chunk(before, "CRIT", {}); }},
      {"bad filter byte", false, [](B&, B& rows, C&, B&) { rows[9] = 5; }},
      {"rows short", false, [](B&, B& rows, C&, B&) { rows.pop_back(); }},
      {"rows long", false, [](B&, B& rows, C&, B&) { rows.push_back(0); }},
      {"bytes after the stream", false,
       [](B&, B& rows, C& data, B&) {
         // The extra byte sits inside the IDAT, whose CRC is computed later over all of it, so
         // only the end of the zlib stream gives it away.
         data = {{"IDAT", Deflate(rows)}};
         data.back().second.push_back(0);
       }},
      {"bad Adler-32", false,
       [](B&, B& rows, C& data, B&) {
         data = {{"IDAT", Deflate(rows)}};
         // The Adler-32 is the last four bytes of the stream, so this spoils the checksum and
         // leaves the deflated data whole.
         data.back().second.back() ^= 1;
       }},
      {"data split in three", true,
       [](B&, B& rows, C& data, B&) {
         const Bytes all = Deflate(rows);
         // The cuts fall in awkward places: the first piece holds the two header bytes and one
         // byte of data, and the last holds half of the Adler-32.
         data = {{"IDAT", Bytes(all.begin(), all.begin() + 3)},
                 {"IDAT", Bytes(all.begin() + 3, all.end() - 2)},
                 {"IDAT", Bytes(all.end() - 2, all.end())}};
       }},
      {"chunk between data chunks", false,
       [](B&, B& rows, C& data, B&) {
         // PNG requires the IDAT chunks to follow one another without a break.
         const Bytes all = Deflate(rows);
         data = {{"IDAT", Bytes(all.begin(), all.begin() + 5)},
                 {"tEXt", {'a', 0, 'b'}},
                 {"IDAT", Bytes(all.begin() + 5, all.end())}};
       }},
      {"index beyond the palette", false, [](B&, B& rows, C&, B&) { rows[3] = 7; }},
      {"interlaced", false, [](B& header, B&, C&, B&) { header[12] = 1; }},
      {"gAMA of sRGB after the palette", false,
       [](B&, B&, C&, B& before) {
         // 0xB18F is 45455, a value taken quickly in the files libpng writes, where gAMA comes
         // before the palette. Here its place is what matters.
         Chunk(before, "gAMA", {0, 0, 0xB1, 0x8F});
       }},
      {"second tRNS", false, [](B&, B&, C&, B& before) { Chunk(before, "tRNS", {0}); }},
  };
  for (const Made& made : cases) ExpectSameAsLibpng(Make(made), made.quick, made.name);

  // Damage of the frame around the chunks, on the plain file.
  const Bytes plain = Make(cases.front());
  Bytes cut(plain.begin(), plain.end() - 12);  // no IEND
  ExpectSameAsLibpng(cut, false, "no end chunk");
  Bytes trailing = plain;
  trailing.insert(trailing.end(), {1, 2, 3});
  ExpectSameAsLibpng(trailing, true, "bytes after the end chunk");
  // Starts past the signature. No CRC is repaired here, so a flip in a type, in data or in a CRC
  // breaks that check, and one in a length moves the end of the chunk; all are expected to be
  // declined.
  for (std::size_t at = 8; at < plain.size(); ++at) {
    Bytes flipped = plain;
    flipped[at] ^= 0x10;
    ExpectSameAsLibpng(flipped, false, "byte " + std::to_string(at) + " flipped");
  }
}

// Every chunk's CRC made right again, so that damage inside a chunk reaches
// what reads it; stops where a damaged length leaves the chunks.
void FixCrcs(Bytes& png) {
  std::size_t at = 8;
  // A chunk is at least 12 bytes: length, type and CRC. `at` never passes the end, because the
  // check below bounds each step, so the subtraction cannot wrap.
  while (png.size() - at >= 12) {
    const std::size_t length = std::size_t{png[at]} << 24 | std::size_t{png[at + 1]} << 16 |
                               std::size_t{png[at + 2]} << 8 | png[at + 3];
    if (length > png.size() - at - 12) return;
    // Type and data together, hence four bytes more than the length.
    const uLong crc = crc32(0, png.data() + at + 4, static_cast<uInt>(length + 4));
    for (std::size_t k = 0; k < 4; ++k)
      png[at + 8 + length + k] = static_cast<uint8_t>(crc >> (24 - 8 * k));
    at += 12 + length;
  }
}

TEST(QuickPngTest, DamageInsideSoundChunksReadsAsLibpngReadsIt) {
  std::vector<std::pair<std::string, Bytes>> bases;
  for (const auto& [type, depth, transparency] :
       std::vector<std::tuple<int, int, bool>>{{PNG_COLOR_TYPE_PALETTE, 4, true},
                                               {PNG_COLOR_TYPE_PALETTE, 8, false},
                                               {PNG_COLOR_TYPE_GRAY, 2, true},
                                               {PNG_COLOR_TYPE_GRAY, 8, false},
                                               {PNG_COLOR_TYPE_RGB, 8, true},
                                               {PNG_COLOR_TYPE_GRAY_ALPHA, 8, false},
                                               {PNG_COLOR_TYPE_RGB_ALPHA, 8, false},
                                               {PNG_COLOR_TYPE_RGB, 16, true},
                                               {PNG_COLOR_TYPE_GRAY_ALPHA, 16, false},
                                               {PNG_COLOR_TYPE_RGB_ALPHA, 16, false}}) {
    Written w;
    // One base carries gAMA and cHRM, so that damage also lands in the colour space chunks.
    w.gamma = type == PNG_COLOR_TYPE_RGB_ALPHA && depth == 8 ? 45455 : 0;
    w.primaries = w.gamma != 0;
    w.colourType = type;
    w.bitDepth = depth;
    w.transparency = transparency;
    w.width = 9;
    w.height = 5;
    // Small files with short IDATs, so that a few random hits often strike headers and tables and
    // not only pixel data.
    w.chunkBytes = 40;
    bases.emplace_back(Name(w), Write(w));
  }
  std::mt19937 random(11);
  int taken = 0, declined = 0;
  for (const auto& [name, base] : bases) {
    std::vector<std::size_t> chunks;  // where each begins, and the end
    for (std::size_t at = 8; at < base.size();
         at += 12 + (std::size_t{base[at]} << 24 | std::size_t{base[at + 1]} << 16 |
                     std::size_t{base[at + 2]} << 8 | base[at + 3]))
      chunks.push_back(at);
    // With the end added, chunks[k + 1] - chunks[k] is the full size of chunk k, for the last one
    // too.
    chunks.push_back(base.size());
    for (int round = 0; round < 1000; ++round) {
      // Bytes of chunk types and data only: a damaged length sends libpng
      // after megabytes that are not there, which costs time, not cases.
      Bytes damaged = base;
      for (auto flips = 1 + random() % 3; flips > 0; --flips) {
        // Chosen by chunk and not by byte, so a short chunk is hit as often as a long one.
        const std::size_t chunk = random() % (chunks.size() - 1);
        const std::size_t at =
            chunks[chunk] + 4 + random() % (chunks[chunk + 1] - chunks[chunk] - 8);
        // The mask is 1 to 255, so each hit changes its byte, though two hits on the same byte may
        // cancel out.
        damaged[at] ^= static_cast<uint8_t>(1 + random() % 255);
      }
      // The hits start 4 bytes into a chunk and stop before its CRC, so the lengths are intact and
      // this walk reaches every chunk.
      FixCrcs(damaged);
      (ExpectSameAsLibpng(damaged, std::nullopt, name + ", damage " + std::to_string(round))
           ? taken
           : declined)++;
      // Ends at the first failing file, whose label names the base and the round; the fixed seed
      // makes the same damage on the next run.
      if (HasFailure()) return;
    }
  }
  // Damage the quick reader sees as sound (in text, say) and damage it leaves to libpng.
  EXPECT_GT(taken, icons::HasQuickPngReader() ? 100 : -1);
  // Together the two counts keep the test from passing emptily, as it would if all the damage fell
  // on one side.
  EXPECT_GT(declined, 100);
}

}  // namespace
