#include "palmtop/screenshot.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

namespace palmtop {

namespace {

bool EndsWith(const std::string& s, const char* suffix) {
  std::size_t n = std::strlen(suffix);
  return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

bool WritePbm(std::FILE* f, const Framebuffer& picture) {
  std::fprintf(f, "P4\n%d %d\n", ScreenWidth, ScreenHeight);
  return std::fwrite(picture.data(), 1, picture.size(), f) == picture.size();
}

// ---- PNG, written here: the launcher loads no image library ---------------
//
// One-bit greyscale; the image data is compressed with deflate's fixed codes,
// where a byte repeating the one before it is a match at distance 1, which
// is most of a screen.

constexpr std::array<uint32_t, 256> CrcTable = [] {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}();

uint32_t Crc(std::span<const uint8_t> bytes, uint32_t crc = 0xFFFFFFFFu) {
  for (uint8_t b : bytes) crc = CrcTable[(crc ^ b) & 0xFF] ^ (crc >> 8);
  return crc;
}

void PutBig32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// Deflate's bit stream: least significant bit first; Huffman codes are
// written from their most significant bit.
class BitWriter {
 public:
  void Bits(uint32_t value, int count) {
    for (int k = 0; k < count; ++k) Bit((value >> k) & 1);
  }
  void Code(uint32_t code, int length) {
    for (int k = length - 1; k >= 0; --k) Bit((code >> k) & 1);
  }
  std::vector<uint8_t> Finish() {
    if (used_ > 0) bytes_.push_back(current_);
    return std::move(bytes_);
  }

 private:
  void Bit(uint32_t bit) {
    current_ = static_cast<uint8_t>(current_ | bit << used_);
    if (++used_ == 8) {
      bytes_.push_back(current_);
      current_ = 0;
      used_ = 0;
    }
  }
  std::vector<uint8_t> bytes_;
  uint8_t current_ = 0;
  int used_ = 0;
};

// A literal/length symbol in the fixed code.
void FixedSymbol(BitWriter& w, uint32_t symbol) {
  if (symbol < 144)
    w.Code(0x30 + symbol, 8);
  else if (symbol < 256)
    w.Code(0x190 + symbol - 144, 9);
  else if (symbol < 280)
    w.Code(symbol - 256, 7);
  else
    w.Code(0xC0 + symbol - 280, 8);
}

// A match of `length` (3..258) at distance 1.
void RepeatPrevious(BitWriter& w, uint32_t length) {
  static constexpr std::array<uint16_t, 29> base = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                                    15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                                    67, 83, 99, 115, 131, 163, 195, 227, 258};
  static constexpr std::array<uint8_t, 29> extra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                    2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
  std::size_t code = base.size() - 1;
  while (base[code] > length) --code;
  FixedSymbol(w, static_cast<uint32_t>(257 + code));
  w.Bits(length - base[code], extra[code]);
  w.Code(0, 5);  // distance code 0: distance 1
}

std::vector<uint8_t> Zlib(std::span<const uint8_t> data) {
  BitWriter w;
  w.Bits(1, 1);  // the last block
  w.Bits(1, 2);  // fixed codes
  for (std::size_t i = 0; i < data.size();) {
    std::size_t run = 0;
    if (i > 0)
      while (run < 258 && i + run < data.size() && data[i + run] == data[i - 1]) ++run;
    if (run >= 3) {
      RepeatPrevious(w, static_cast<uint32_t>(run));
      i += run;
    } else {
      FixedSymbol(w, data[i++]);
    }
  }
  FixedSymbol(w, 256);
  std::vector<uint8_t> out = {0x78, 0x01};
  std::vector<uint8_t> deflated = w.Finish();
  out.insert(out.end(), deflated.begin(), deflated.end());
  uint32_t a = 1, b = 0;
  for (uint8_t byte : data) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  PutBig32(out, b << 16 | a);
  return out;
}

void Chunk(std::vector<uint8_t>& png, const char (&type)[5], std::span<const uint8_t> data) {
  PutBig32(png, static_cast<uint32_t>(data.size()));
  const std::size_t start = png.size();
  png.insert(png.end(), type, type + 4);
  png.insert(png.end(), data.begin(), data.end());
  PutBig32(png, Crc(std::span(png).subspan(start)) ^ 0xFFFFFFFFu);
}

bool WritePng(std::FILE* f, const Framebuffer& picture) {
  std::vector<uint8_t> rows;
  rows.reserve(static_cast<std::size_t>(ScreenHeight) * (ScreenStride + 1));
  for (int y = 0; y < ScreenHeight; ++y) {
    rows.push_back(0);  // filter: none
    // In a grey PNG a 1 bit is white; on the screen it is ink.
    for (int i = 0; i < ScreenStride; ++i)
      rows.push_back(
          static_cast<uint8_t>(~picture[static_cast<std::size_t>(y * ScreenStride + i)]));
  }
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  PutBig32(header, ScreenWidth);
  PutBig32(header, ScreenHeight);
  header.insert(header.end(), {1, 0, 0, 0, 0});  // 1 bit, grey, deflate, no filter, no interlace
  Chunk(png, "IHDR", header);
  Chunk(png, "IDAT", Zlib(rows));
  Chunk(png, "IEND", {});
  return std::fwrite(png.data(), 1, png.size(), f) == png.size();
}

}  // namespace

bool IsScreenshotName(const std::string& path) {
  return EndsWith(path, ".png") || EndsWith(path, ".pbm");
}

bool WriteScreenshot(const std::string& path, const Framebuffer& picture, std::string& error) {
  if (!IsScreenshotName(path)) {
    error = "screenshot must end in .png or .pbm: " + path;
    return false;
  }
  File f(std::fopen(path.c_str(), "wb"));
  if (!f) {
    error = "cannot write screenshot " + path + ": " + std::strerror(errno);
    return false;
  }
  bool ok = EndsWith(path, ".png") ? WritePng(f.get(), picture) : WritePbm(f.get(), picture);
  if (!ok || std::fflush(f.get()) != 0) {
    error = "cannot write screenshot " + path;
    return false;
  }
  return true;
}

}  // namespace palmtop
