#pragma once
// The kit's two control kinds for the dialog engine: a one-line text field
// with a label, horizontal scrolling, insert and overwrite modes and the
// palmtop's system clipboard; and a push button with rounded corners.

#include <cstdint>
#include <span>
#include <string_view>

#include "kit/dialogs/dialogs.h"
#include "kit/graphics/graphics.h"

// Text field. Without params: no initial text, capacity = visible - 1,
// Font10x11. The control's width > 0 is the field's total width in pixels,
// label included; width <= 0 means -width characters of text area. A field
// needs a capacity of at least 1; one that would get less is not created.
struct EditParams {
  const char* initialText = nullptr;
  int16_t capacity = 0;
  uint16_t font = Font10x11;
};

struct EditState {
  std::span<char> text;  // capacity + 1 bytes, always terminated; owned
  int16_t capacity = 0;  // most characters typing may reach
  int16_t cursor = 0;    // 0 to the text's length
  int16_t visible = 0;   // characters that fit the text area
  int16_t scroll = 0;    // first character shown
  int16_t labelWidth = 0;
  int16_t fieldWidth = 0;
  uint16_t font = Font10x11;
  int16_t focused = 0;
  // From gaining the focus until the first edit: shown selected, replaced
  // by the first typed character, Backspace or Del, nothing for Esc to undo.
  int16_t untouched = 0;
  char* saved = nullptr;  // the text when the field got the focus; owned
};

// Insert (1, the start) or overwrite (0), for every field; Ins toggles it.
extern int16_t InsertMode;

// Push button. Without params: Font10x11. Drawn over (x, y) to
// (x + width + 1, y + height + 2).
struct ButtonParams {
  uint16_t font = Font10x11;
};

struct ButtonState {
  uint16_t font = Font10x11;
  char* labelText = nullptr;  // set with CtlSet, shown instead of the label; owned
  int16_t focused = 0;
};

int16_t EditProc(uint16_t message, int32_t a, const DlgData& b, Dialog& dialog,
                 DialogControl& control);
int16_t ButtonProc(uint16_t message, int32_t a, const DlgData& b, Dialog& dialog,
                   DialogControl& control);

// At most capacity - 1 characters of `text`, the caret at the end.
void EditSetText(EditState& state, std::string_view text);

// The palmtop's clipboard, under the owner name "ZuRura", representation
// "TEXT". Both do nothing without the service or when it is busy.
constexpr std::string_view ClipboardOwner = "ZuRura";
constexpr std::string_view ClipboardText = "TEXT";
void ClipboardCopy(std::string_view text);
// Reads at most `limit` bytes (and at most buffer.size() - 1) into `buffer`
// and terminates them; answers 1, or 0 with the buffer untouched.
int ClipboardPaste(std::span<char> buffer, uint16_t limit);
