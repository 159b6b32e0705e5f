/*
 * Formats dates and times from two packed tables and draws the top bar and the key bar.
 * SetupFormats picks the table entries: it holds defaults until ReadSetupFormats loads the
 * settings file, which FormatDate, FormatTime and UpdateTopBar attempt before they format. A table
 * entry is a row of indices into a list of text pieces, which TextBuilder joins in the caller's
 * buffer. UpdateTopBar assembles date and time that way for DrawTopBar, and LastClockTime lets it
 * skip a redraw while the clock stands at the same value.
 */
#include "kit/bars/bars.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "kit/graphics/graphics.h"
#include "platform/dos.h"

SetupFormatsRecord SetupFormats;
uint32_t LastClockTime = 0;

void ResetBarsState() {
  SetupFormats = {};
  LastClockTime = 0;
}

namespace {

// clang-format off
// Five 3-bit piece indices, highest group first.
constexpr std::array<uint16_t, DateFormatCount> DateFormats = {
    0x1B2B, 0x1B00, 0x4AC0, 0x2C73, 0x1CB3, 0x1EBB, 0x3AA9, 0x2C40, 0x1C80, 0x1E80, 0x2A40};
// Six 4-bit piece indices, highest group first.
constexpr std::array<uint32_t, TimeFormatCount> TimeFormats = {
    0x00163645, 0x00163500, 0x00263640, 0x00273740, 0x00283840,
    0x00293A4B, 0x00263000, 0x00273000, 0x00283000, 0x00293A00};
// clang-format on

constexpr char MonthNames[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
constexpr std::size_t SetupBytes = 3;

// Appends to a zero-terminated text in `buffer`, cutting at its end.
class TextBuilder {
 public:
  explicit TextBuilder(std::span<char> buffer) : buffer_(buffer) {
    if (!buffer_.empty()) buffer_[0] = '\0';
  }
  // Keeps room for the terminator: a 24-byte buffer takes 23 characters and the rest is dropped.
  // An empty buffer fails the test at once (0 + 1 >= 0), so it is not written to.
  void Append(std::string_view piece) {
    for (char c : piece) {
      if (length_ + 1 >= buffer_.size()) return;
      buffer_[length_++] = c;
      buffer_[length_] = '\0';
    }
  }
  std::string_view Text() const { return {buffer_.data(), length_}; }

 private:
  std::span<char> buffer_;
  std::size_t length_ = 0;
};

std::string TwoDigits(int value, char pad) {
  char text[16];
  std::snprintf(text, sizeof text, pad == '0' ? "%02d" : "%2d", value);
  return text;
}

uint8_t DateFormatIndex() {
  // The raw byte stays in SetupFormats and is bounded only here: 11 or more falls back to entry 3,
  // so DateFormats is not read past its end.
  const uint8_t byte = SetupFormats.bytes[0];
  return byte < DateFormatCount ? byte : DefaultDateFormat;
}

uint8_t TimeFormatIndex() {
  const uint8_t byte = SetupFormats.bytes[2];
  return byte < TimeFormatCount ? byte : DefaultTimeFormat;
}

}  // namespace

void ReadSetupFormats() {
  namespace dos = platform::dos;
  // `loaded` is set only after a complete read. While the file is missing or short, the defaults
  // stay in force and each call tries the file again.
  if (SetupFormats.loaded) return;
  const dos::Handle file = dos::Open(SetupFile, dos::Access::Read);
  if (file == dos::InvalidHandle) return;
  std::array<uint8_t, SetupBytes> bytes{};
  // A file too short to hold the three bytes counts as absent.
  const bool whole =
      dos::Seek(file, SetupFormatsOffset, dos::Whence::Start) == SetupFormatsOffset &&
      dos::Read(file, bytes) == static_cast<int32_t>(SetupBytes);
  dos::Close(file);
  if (!whole) return;
  SetupFormats.bytes = bytes;
  SetupFormats.loaded = true;
}

namespace {

// The formats as they are now: the settings file is not looked at.
std::string_view DateText(std::span<char> buffer, const std::tm& time) {
  // The second remainder brings negative values into range: a month of -1 becomes 11, which keeps
  // the lookup in MonthNames inside the text.
  const int month = ((time.tm_mon % 12) + 12) % 12;
  const std::string pieces[] = {
      "",
      TwoDigits(time.tm_mday, '0'),
      TwoDigits(month + 1, '0'),
      TwoDigits(((time.tm_year % 100) + 100) % 100, '0'),
      std::string(MonthNames + 3 * month, 3),
      "-",
      "/",
      ".",
  };
  TextBuilder out(buffer);
  // The default entry 0x2C73 splits into 2, 6, 1, 6, 3, so 9 March 2024 reads 03/09/24. Index 0 is
  // the empty piece that fills up shorter formats.
  const uint16_t entry = DateFormats[DateFormatIndex()];
  for (int shift = 12; shift >= 0; shift -= 3) out.Append(pieces[(entry >> shift) & 7]);
  return out.Text();
}

std::string_view TimeText(std::span<char> buffer, const std::tm& time) {
  const int hour = ((time.tm_hour % 24) + 24) % 24;
  std::string amPm = " am";
  amPm[1] = hour < 12 ? 'a' : 'p';
  const std::string pieces[] = {
      "",
      TwoDigits(hour % 12 == 0 ? 12 : hour % 12, ' '),
      TwoDigits(hour, ' '),
      TwoDigits(time.tm_min, '0'),
      TwoDigits(time.tm_sec, '0'),
      amPm,
      ":",
      ".",
      ",",
      "h",
      "m",
      "s",
  };
  TextBuilder out(buffer);
  const uint32_t entry = TimeFormats[TimeFormatIndex()];
  // The default entry 0x00163500 splits into 1, 6, 3, 5, 0, 0, so 14:05 reads " 2:05 pm". Four
  // bits can also hold 12 to 15, which have no piece and are skipped.
  for (int shift = 20; shift >= 0; shift -= 4) {
    const uint32_t piece = (entry >> shift) & 15;
    if (piece < std::size(pieces)) out.Append(pieces[piece]);
  }
  return out.Text();
}

}  // namespace

std::string_view FormatDate(std::span<char> buffer, const std::tm& time) {
  ReadSetupFormats();
  return DateText(buffer, time);
}

std::string_view FormatTime(std::span<char> buffer, const std::tm& time) {
  ReadSetupFormats();
  return TimeText(buffer, time);
}

void DrawKeyLabels(const KeyLabels& labels) {
  GrBegin();
  GrSetColor(1);
  for (std::size_t i = 0; i < labels.size(); ++i) {
    const int16_t x = KeyFieldLeft[i];
    // Set again for each field, because the field before left RuleInvert in force.
    GrSetRule(RuleReplace);
    GrBox(x, KeyBarTop, static_cast<int16_t>(x + KeyFieldWidth - 1), KeyBarBottom, BoxSolid);
    GrSetRule(RuleInvert);
    GrSelectFont(Font8x8);
    if (labels[i] != nullptr) {
      const std::string_view label = std::string_view(labels[i]).substr(0, KeyLabelLimit);
      const int w = 8 * static_cast<int>(label.size());
      // Four characters are 32 pixels wide and start (57 - 32) / 2 = 12 pixels into the field;
      // seven take 56 and start at its left edge.
      GrWriteText(static_cast<int16_t>(x + (KeyFieldWidth - 1 - w) / 2), KeyBarTop + 1, label);
    }
  }
  GrEnd();
}

void DrawTopBar(std::string_view text, std::optional<std::string_view> right) {
  GrBegin();
  GrSetColor(1);
  GrSetRule(RuleReplace);
  GrBox(0, 0, ScreenWidth - 1, TopBarBottom, BoxSolid);
  GrSetColor(0);
  GrSetRule(RuleCell);
  GrSelectFont(Font8x8);
  if (right.has_value()) {
    GrWriteText(0, 1, text);
    GrWriteText(static_cast<int16_t>(638 - 8 * static_cast<int>(right->size())), 1, *right);
  } else {
    // Unsigned, as the palmtop computes it: a text wider than the screen
    // lands far off to the right.
    const auto width = static_cast<uint16_t>(8 * text.size());
    // Twenty characters are 160 pixels and start at 240. With 81 characters, 640 - 648 wraps to
    // 65528 and the text starts at 32764.
    GrWriteText(static_cast<int16_t>(static_cast<uint16_t>(640 - width) / 2), 1, text);
  }
  GrEnd();
}

void UpdateTopBar(std::string_view text, int force) {
  const uint32_t now = platform::dos::Time();
  // Tests for a different time, not a later one, so a clock set back redraws too.
  if (now == LastClockTime && force == 0) return;
  LastClockTime = now;
  const std::tm local = platform::dos::LocalTime(now);
  std::array<char, ClockTextCapacity> right{};
  TextBuilder out(right);
  std::array<char, ClockTextCapacity> piece{};
  // One look at the settings file serves the date and the time alike.
  ReadSetupFormats();
  out.Append(" ");
  // `piece` serves twice: Append copies the date out before TimeText overwrites it. The longest
  // formats give 9 and 11 characters, 22 with the two blanks.
  out.Append(DateText(piece, local));
  out.Append(" ");
  out.Append(TimeText(piece, local));
  DrawTopBar(text, out.Text());
}
