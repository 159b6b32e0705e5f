#pragma once
// The top bar (rows 0 to 9) with the date and time, and the function-key bar
// (rows 190 to 199), in the palmtop's style. Dates and times follow the
// formats of the palmtop's settings file C:\_DAT\SETUP.ENV.

#include <array>
#include <cstdint>
#include <ctime>
#include <optional>
#include <span>
#include <string_view>

// Ten labels, F1 to F10; nullptr leaves the field empty. Seven characters
// fit a field; a longer label is cut there, so that it never inverts its
// neighbours or the bar's edge (which a message box does not save).
using KeyLabels = std::array<const char*, 10>;
constexpr std::size_t KeyLabelLimit = 7;

constexpr std::array<int16_t, 10> KeyFieldLeft = {31, 91, 151, 211, 275, 335, 395, 455, 519, 579};
constexpr int16_t KeyFieldWidth = 58;
constexpr int16_t KeyBarTop = 190;
constexpr int16_t KeyBarBottom = 199;
constexpr int16_t TopBarBottom = 9;

constexpr const char* SetupFile = "C:\\_DAT\\SETUP.ENV";
constexpr int32_t SetupFormatsOffset = 12;
constexpr uint8_t DefaultDateFormat = 3;
constexpr uint8_t DefaultTimeFormat = 1;
constexpr std::size_t DateFormatCount = 11;
constexpr std::size_t TimeFormatCount = 10;

// Bytes 12 to 14 of the settings file: date format, unused, time format.
struct SetupFormatsRecord {
  std::array<uint8_t, 3> bytes = {DefaultDateFormat, 0, DefaultTimeFormat};
  bool loaded = false;
};
extern SetupFormatsRecord SetupFormats;
// Calendar time of the last clock drawing, 0 at start.
extern uint32_t LastClockTime;
// The formats not yet read and no clock drawn, as at program start.
void ResetBarsState();

// Leaves colour 1, rule 3 and Font8x8 in force.
void DrawKeyLabels(const KeyLabels& labels);
// `text` left with a right text, else centred; the right text ends at x = 637.
// Leaves colour 0, rule 8 and Font8x8 in force.
void DrawTopBar(std::string_view text, std::optional<std::string_view> right = std::nullopt);
// The top bar with " date time" at the right, drawn when the clock moved on
// to another second since the last drawing, or always when `force` is set.
void UpdateTopBar(std::string_view text, int force);

// The room the right text of the top bar is assembled in, terminator included.
constexpr std::size_t ClockTextCapacity = 24;

// The date or time in the chosen format, written zero-terminated into
// `buffer` (cut to fit); answers the text written.
std::string_view FormatDate(std::span<char> buffer, const std::tm& time);
std::string_view FormatTime(std::span<char> buffer, const std::tm& time);
// Reads the three format bytes once.
void ReadSetupFormats();
