/*
 * Converts clipboard text both ways through one table: the upper 128 palmtop codes index Cp437High
 * to reach Unicode, and the way back searches the same table for the code point. Code points sit
 * between the two encodings, written as UTF-8 by AppendUtf8 and read from it by NextCodePoint.
 * Line ends are handled in ToDesktop and ToPalmtop themselves, outside the table.
 */
#include "launcher/desktop_text.h"

#include <array>

#include "palmtop/session.h"

namespace palmtop {

namespace {

// The palmtop's text is code page 437 with CR LF line ends, as its fonts draw
// it; the desktop's is UTF-8 with LF.

// clang-format off
constexpr std::array<uint16_t, 128> Cp437High = {
  0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
  0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
  0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
  0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
  0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
  0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
  0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
  0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
  0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
  0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
  0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
  0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
  0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
  0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
  0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
  0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};
// clang-format on

void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | cp >> 6);
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    // Three bytes are enough: the caller passes only ASCII and table values, the largest being
    // 0x25A0.
    out += static_cast<char>(0xE0 | cp >> 12);
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// The next code point of UTF-8 text; malformed bytes read as U+FFFD.
uint32_t NextCodePoint(std::string_view s, std::size_t& i) {
  auto byte = [&](std::size_t at) { return static_cast<uint8_t>(s[at]); };
  uint8_t b = byte(i++);
  if (b < 0x80) return b;
  int more = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
  if (more < 0 || b >= 0xF8) return 0xFFFD;
  // The mask drops the length bits of the lead byte: for E2 82 A7 `more` is 2, so E2 & 0x0F gives
  // 2, and the two tails make it 0x20A7.
  uint32_t cp = b & (0x3F >> more);
  for (int n = 0; n < more; ++n) {
    // The byte that breaks a sequence is not consumed, so the next call starts on it: C3 41 reads
    // as U+FFFD, then 'A'.
    if (i >= s.size() || (byte(i) & 0xC0) != 0x80) return 0xFFFD;
    cp = cp << 6 | (byte(i++) & 0x3F);
  }
  return cp;
}

}  // namespace

std::string ToDesktop(std::span<const uint8_t> text) {
  const std::size_t size = text.size();
  std::string out;
  for (std::size_t i = 0; i < size; ++i) {
    uint8_t c = text[i];
    if (c == 0) break;
    if (c == '\r') {
      out += '\n';
      // A CR LF pair gives one line feed, and so does a lone CR.
      if (i + 1 < size && text[i + 1] == '\n') ++i;
    } else {
      AppendUtf8(out, c < 0x80 ? c : Cp437High[c - 0x80]);
    }
  }
  return out;
}

std::string ToPalmtop(std::string_view desktop) {
  std::string out;
  auto put = [&](char c) {
    if (out.size() < ClipboardCapacity) out += c;
  };
  // NextCodePoint moves i by at least one byte even on malformed input, so the loop ends.
  for (std::size_t i = 0; i < desktop.size() && out.size() < ClipboardCapacity;) {
    uint32_t cp = NextCodePoint(desktop, i);
    if (cp == '\r') {
      if (i < desktop.size() && desktop[i] == '\n') ++i;
      cp = '\n';
    }
    if (cp == '\n') {
      if (out.size() + 2 > ClipboardCapacity) break;  // never half a line end
      put('\r');
      put('\n');
    } else if (cp < 0x80) {
      put(static_cast<char>(cp));
    } else {
      char c = '?';
      // 0x20A7 stands at index 30 and becomes 0x9E; U+FFFD is not in the table and keeps the '?'.
      for (std::size_t n = 0; n < Cp437High.size(); ++n)
        if (Cp437High[n] == cp) c = static_cast<char>(0x80 + n);
      put(c);
    }
  }
  return out;
}

}  // namespace palmtop
