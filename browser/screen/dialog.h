#pragma once
// Dialogs of numbered fields (one-line text fields and check boxes) in a
// window, ended by an OK and a Cancel button.

#include <array>
#include <cstdint>
#include <string_view>

namespace looksee {

constexpr int DlgFieldCount = 30;
constexpr std::size_t DlgTextSize = 63;  // text and terminator
constexpr int DlgMaxWidth = static_cast<int>(DlgTextSize) - 1;

constexpr uint16_t DlgTextField = 0;
constexpr uint16_t DlgCheckBox = 3;

struct DlgField {
  uint16_t type = DlgTextField;
  uint16_t x = 0;  // text field: where its text starts; check box: its label
  uint16_t y = 0;
  uint16_t width = 0;  // text field: most characters; check box: label length
  uint16_t length = 0;
  uint8_t editLength = 0;
  std::array<char, DlgTextSize> text{};  // check box: text[0] is the state
  uint16_t columns = 0;  // text field: characters its frame shows; a longer text scrolls
};
// Field 0 is unused; a dialog uses 1 to its field count. Records keep their
// contents until a field number is defined again.
extern std::array<DlgField, DlgFieldCount> DlgFields;

// Defines and draws field `n`. For a check box `widthOrState` > 0 starts it
// checked; for a text field it is the most characters (cut to 62).
void DlgAddField(int n, uint16_t type, int dotted, int16_t x0, int16_t y, int16_t widthOrState,
                 std::string_view label);
// Lets text field `n` hold up to `limit` characters (at most 62) inside the
// frame DlgAddField drew: a text wider than the frame shows its end, where
// the cursor is.
void DlgSetLimit(int n, int limit);
// Sets the text (cut to the field's width); drawn by DlgRun.
void DlgSetText(int n, std::string_view text);
std::string_view DlgText(int n);
int DlgChecked(int n);
// 1 accepted, 0 cancelled.
int DlgRun(int count, int16_t okX, int16_t okY, int16_t cancelX, int16_t cancelY);
// Lets the user edit one field; returns the scan code of the key that
// ended it. A text field's length takes its edit length afterwards in DlgRun.
uint8_t DlgEditField(DlgField& field);
void DlgDrawButtons(int16_t okX, int16_t okY, int16_t cancelX, int16_t cancelY);
void DlgDrawCheck(int16_t boxX, int16_t boxY, int on);

}  // namespace looksee
