// The message box's argument syntax: any title, body text, button string and
// field, then up to a dozen keys and a final F10, on a screen of noise.
// SplitAtBars and PlainLabel are held to their contracts on the same texts;
// QueryBox must end with a button index, DlgOk or DlgCancel, put every
// pixel back, leave the field's text terminated in the caller's buffer and
// give back every byte it took.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_session.h"
#include "kit/dialogs/query.h"
#include "kit/graphics/graphics.h"
#include "kit/graphics/start.h"
#include "palmtop/keyboard.h"
#include "palmtop/screen.h"
#include "platform/heap.h"

namespace {

constexpr std::array<uint16_t, 40> Keys = {
    0x1C0D, 0x011B, 0x0F09, 0x0F00, 0x3920, 0x0E08, 0x4800, 0x5000, 0x4B00, 0x4D00,
    0x4700, 0x4F00, 0x5200, 0x5300, 0x3B00, 0x3C00, 0x3D00, 0x3E00, 0x3F00, 0x4000,
    0x4100, 0x4200, 0x4300, 0x4400, 0x1579, 0x3166, 0x1559, 0x314E, 0x1500, 0x3100,
    0x1E61, 0x2064, 0x0231, 0x2D78, 0xC800, 0xD400, 0xD500, 0xD600, 0x0826, 0x0000};
constexpr uint16_t KeyF10 = 0x4400;
constexpr std::size_t KeysPerBox = 12;

// PlainLabel's contract, written out.
std::string ExpectedLabel(const std::string& source, std::size_t room) {
  // Builds the label a character at a time. A single "&" is dropped before the room test and so
  // costs no room, byte 0x13 turns into a literal "&", and one place is kept for the terminator: a
  // room of 4 holds at most 3 characters.
  std::string out;
  for (char c : source) {
    if (c == '&') continue;
    if (out.size() + 1 >= room) break;
    out += c == 0x13 ? '&' : c;
  }
  // Trailing spaces go, but a label of nothing but spaces has no last other character and stays as
  // it is.
  const std::size_t last = out.find_last_not_of(' ');
  if (last != std::string::npos) out.resize(last + 1);
  return out;
}

// The count must be the number of bars plus one, or none for an empty text, cut to the smaller of
// `limit` and `slots`; a negative limit counts as zero. "a|b|c" with limit 2 must give 2.
void CheckSplit(const std::string& text, int16_t limit, std::size_t slots) {
  std::vector<char> copy(text.begin(), text.end());
  copy.push_back('\0');
  std::vector<char*> pieces(slots, nullptr);
  const int16_t n = SplitAtBars(pieces, copy.data(), limit);
  const std::size_t bars = static_cast<std::size_t>(std::count(text.begin(), text.end(), '|'));
  const std::size_t whole = text.empty() ? 0 : bars + 1;
  const std::size_t most =
      std::min<std::size_t>(slots, static_cast<std::size_t>(std::max<int16_t>(limit, 0)));
  if (static_cast<std::size_t>(n) != std::min(whole, most)) std::abort();
  // Each piece must start just past the terminator of the one before, which holds only if the
  // split is done in place, with the bars overwritten.
  const char* expected = copy.data();
  for (int16_t k = 0; k < n; ++k) {
    if (pieces[static_cast<std::size_t>(k)] != expected) std::abort();
    expected += std::strlen(expected) + 1;
  }
}

void CheckLabel(const std::string& source, std::size_t room) {
  // The filler is not zero, so a terminator found later was written by PlainLabel. It is looked
  // for before `out` is read as a C string.
  std::vector<char> destination(room, '\x55');
  char* out = PlainLabel(destination, source);
  if (room == 0) {
    if (out != nullptr) std::abort();
    return;
  }
  if (out != destination.data() || std::memchr(out, '\0', room) == nullptr) std::abort();
  if (std::string(out) != ExpectedLabel(source, room)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzzing::FuzzSession& palmtop = fuzzing::Session();
  static const bool started = KitStart(1) == 1;
  if (!started) std::abort();
  FuzzedDataProvider input(data, size);

  const uint8_t shape = input.ConsumeIntegral<uint8_t>();
  const std::size_t fieldSize = input.ConsumeIntegralInRange<std::size_t>(1, 80);
  // The box takes C strings.
  const std::string title = input.ConsumeRandomLengthString(80).c_str();
  const std::string body = input.ConsumeRandomLengthString(1200).c_str();
  const std::string buttons = input.ConsumeRandomLengthString(200).c_str();
  std::vector<uint16_t> keys;
  while (keys.size() < KeysPerBox && input.remaining_bytes() > 0) {
    // A byte below 40 picks a table entry; a larger one becomes the high byte of a code whose low
    // byte comes next, so 0x41 then 0x61 gives 0x4161.
    const uint8_t k = input.ConsumeIntegral<uint8_t>();
    keys.push_back(k < Keys.size()
                       ? Keys[k]
                       : static_cast<uint16_t>(k << 8 | input.ConsumeIntegral<uint8_t>()));
  }

  // The limit runs from -2 to 13 against ten slots, so it falls on both sides of zero and of the
  // slot count.
  CheckSplit(body, static_cast<int16_t>(shape % 16 - 2), 10);
  CheckSplit(buttons, 5, 5);
  // The remainder can be 0, which reaches the case with no room.
  CheckLabel(buttons, fieldSize % 12);
  CheckLabel(title, fieldSize);

  palmtop::Session& session = palmtop.session();
  // The seed is fixed, so an input meets the same noise on every run.
  uint32_t seed = 12345;
  for (uint8_t& b : session.screen.pixels) {
    seed = seed * 1664525u + 1013904223u;
    b = static_cast<uint8_t>(seed >> 24);
  }
  const auto before = session.screen.pixels;
  {
    palmtop::SessionLock lock(session);
    session.keyboard = {};
    for (uint16_t k : keys) palmtop::PostKey(session, k, 0);
    // F10 comes last so that a box still open after the other keys has one to end on; reading an
    // empty keyboard would end the process.
    palmtop::PostKey(session, KeyF10, 0);
  }
  const std::size_t heapBefore = platform::HeapInUse();

  std::vector<char> field(fieldSize, '\x55');
  // Bits of `shape` choose the parts: 1 title, 2 body, 4 buttons, 8 field. The body goes through
  // "%s", so percent signs in it are not taken as a format.
  const bool withField = (shape & 8) != 0;
  std::span<char> edit = withField ? std::span<char>(field) : std::span<char>();
  const char* t = (shape & 1) ? title.c_str() : nullptr;
  const char* b = (shape & 4) ? buttons.c_str() : nullptr;
  const int16_t r =
      (shape & 2) ? QueryBox(t, "%s", edit, b, body.c_str()) : QueryBox(t, nullptr, edit, b);

  // The split writes into its text, hence the copy. "Yes|No" gives m = 2, allowing 0 and 1;
  // without buttons m is 0 and only negative answers pass.
  std::vector<char> copy(buttons.begin(), buttons.end());
  copy.push_back('\0');
  std::array<char*, QueryButtonLimit> pieces{};
  const int16_t m = b != nullptr ? SplitAtBars(pieces, copy.data(), QueryButtonLimit) : 0;
  if (r < DlgCancel || r >= m) std::abort();
  if (withField && std::memchr(field.data(), '\0', field.size()) == nullptr) std::abort();
  // The whole screen is as it was, the bar's edge left of x = 31 too.
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 640; ++x)
      if (palmtop::PixelAt(session.screen.pixels, x, y) != palmtop::PixelAt(before, x, y)) {
        std::fprintf(stderr, "pixel (%d, %d) not put back\n", x, y);
        std::abort();
      }
  if (platform::HeapInUse() != heapBefore) std::abort();
  palmtop::SessionLock lock(session);
  session.keyboard = {};
  return 0;
}
