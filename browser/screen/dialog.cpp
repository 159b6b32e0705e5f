/*
 * Runs a keyboard-driven form whose fields live in one shared array. A caller defines and draws
 * the fields, may then change limits or preset texts, starts the run, and reads the results from
 * the same array afterwards. The run edits one field at a time and decides by the last key read,
 * which the editors leave in LastKeyScan and LastKeyChar, whether to go on, accept or cancel.
 * Limits and texts must come after the field's definition, since defining a field resets its
 * record. Cancelling does not undo what was typed.
 */
#include "browser/screen/dialog.h"

#include <algorithm>
#include <cstring>

#include "browser/screen/draw.h"
#include "browser/screen/system.h"
#include "browser/screen/windows.h"

namespace looksee {

std::array<DlgField, DlgFieldCount> DlgFields;

namespace {

constexpr uint8_t CharBackspace = 0x08;
constexpr uint8_t CharTab = 0x09;
constexpr uint8_t CharEnter = 0x0D;
constexpr uint8_t CharEsc = 0x1B;
constexpr uint8_t CharSpace = 0x20;
constexpr uint8_t ScanTab = 0x0F;
constexpr uint8_t ScanEnter = 0x1C;
constexpr uint8_t ScanF9 = 0x43;
constexpr uint8_t ScanF10 = 0x44;

int16_t At(int value) {
  return static_cast<int16_t>(value);
}

// Valid numbers are 1 to 29; anything else gives null, which the callers turn into doing nothing
// or an empty result.
DlgField* Field(int n) {
  if (n < 1 || n >= DlgFieldCount) return nullptr;
  return &DlgFields[static_cast<std::size_t>(n)];
}

// Keys a text field reads past without acting: control characters other
// than Backspace, Tab, Enter and Esc, and codes of 80h and above.
bool IgnoredInText(uint8_t c) {
  if (c >= 0x80) return true;
  if (c == 0 || c >= 0x20) return false;
  return c != CharBackspace && c != CharTab && c != CharEnter && c != CharEsc;
}

void ShowCursorAt(int16_t x, int16_t y) {
  CursorShape(CursorShapeBlock);
  CursorSetup02(9);
  CursorSetup04();
  CursorMove(x, y);
  CursorShow();
}

// Inverts the area inside the button's three outlines, so a second call on the same button unmarks
// it. An unpaired call leaves the display out of step with the button that has the keyboard.
void MarkButton(int16_t bx, int16_t by) {
  ScrXorBox(At(bx + 3), At(by + 3), At(bx + 77), At(by + 22));
}

void DrawButton(int16_t bx, int16_t by, std::string_view label, int16_t labelX) {
  for (int i = 0; i < 3; ++i)
    ScrBox(At(bx + i), At(by + i), At(bx + 80 - i), At(by + 25 - i), FillOutline);
  // Clears the four corner pixels so that the button looks rounded, then goes back to colour 1 for
  // the label.
  ScrSetColor(0);
  ScrPlot(bx, by);
  ScrPlot(At(bx + 80), by);
  ScrPlot(bx, At(by + 25));
  ScrPlot(At(bx + 80), At(by + 25));
  ScrSetColor(1);
  ScrWriteText(At(bx + labelX), At(by + 8), label);
}

// The frame shows `columns` characters and a cell for the cursor after them;
// a longer text shows its last `columns`.
std::size_t Columns(const DlgField& f) {
  return f.columns > 0 ? f.columns : f.width;
}
std::size_t FirstShown(const DlgField& f, std::size_t length) {
  // With 20 columns, a text of 25 starts at character 5, and one of 20 or fewer at 0.
  return length > Columns(f) ? length - Columns(f) : 0;
}
// Called with the text's length in the field; writes every column, so a
// scrolled text leaves nothing of its old place behind.
void DrawScrolled(const DlgField& f, std::size_t length) {
  std::string_view text(f.text.data(), length);
  ScrWriteText(static_cast<int16_t>(f.x), static_cast<int16_t>(f.y),
               text.substr(FirstShown(f, length), Columns(f)));
}

uint8_t EditText(DlgField& f) {
  ScrSetRule(RuleCell);
  // The cap of 62 keeps the terminator written at text[length] inside the 63-byte array.
  std::size_t width = std::min<std::size_t>(f.width, DlgMaxWidth);
  std::size_t length = std::min<std::size_t>(f.length, width);
  auto x = static_cast<int16_t>(f.x);
  auto y = static_cast<int16_t>(f.y);
  auto column = [&](std::size_t at) { return At(x + 10 * static_cast<int>(at)); };
  for (;;) {
    f.editLength = static_cast<uint8_t>(length);
    f.text[length] = '\0';
    uint8_t c = 0;
    do {
      // Every key the field waits for has the cursor shown before it.
      ShowCursorAt(At(column(length - FirstShown(f, length)) - 2), y);
      ScrGetKey();
      c = LastKeyChar;
    } while (IgnoredInText(c));
    // Character 0 comes from keys without a character, such as F9 and F10; they end the edit, and
    // DlgRun tells them apart by scan code.
    if (c == CharEsc || c == CharEnter || c == CharTab || c == 0) break;
    if (c == CharBackspace) {
      if (length > 0) {
        --length;
        // With 10 columns, going from 12 characters to 11 shifts the shown part and needs a
        // redraw; going from 10 to 9 just blanks the cell at column 9.
        if (length >= Columns(f))
          DrawScrolled(f, length);
        else
          ScrWriteText(column(length), y, " ");
      }
      continue;
    }
    if (length < width) {
      f.text[length++] = static_cast<char>(c);
      if (length > Columns(f)) {
        DrawScrolled(f, length);
      } else {
        char typed[2] = {static_cast<char>(c), '\0'};
        ScrWriteText(column(length - 1), y, typed);
      }
    }
  }
  CursorHide();
  return LastKeyScan;
}

uint8_t EditCheck(DlgField& f) {
  ScrSetRule(RuleCell);
  CursorHide();
  auto x = static_cast<int16_t>(f.x);
  auto y = static_cast<int16_t>(f.y);
  // The mark covers the label, whose length is in width: 8 characters give 80 pixels. The same
  // rectangle is inverted again on leaving, which restores the label.
  int16_t x2 = At(x + 10 * f.width);
  ScrXorBox(x, y, x2, At(y + 10));
  for (;;) {
    ScrGetKey();
    if (LastKeyChar == CharTab || LastKeyScan == ScanEnter || LastKeyScan == ScanF9 ||
        LastKeyScan == ScanF10 || LastKeyChar == CharEsc) {
      break;
    }
    if (LastKeyChar == CharSpace) {
      f.text[0] = f.text[0] != 0 ? 0 : 1;
      DlgDrawCheck(At(x - 20), At(y - 2), f.text[0]);
    }
  }
  ScrXorBox(x, y, x2, At(y + 10));
  return LastKeyScan;
}

// With OK or Cancel marked, reads keys until one decides: 1 accept, 0
// cancel, -1 back to field 1 (Tab from Cancel). Other keys are ignored.
int RunButtons(int16_t okX, int16_t okY, int16_t cancelX, int16_t cancelY) {
  // Relies on the caller having just marked OK; the flag follows the mark from there.
  bool onOk = true;
  for (;;) {
    ScrGetKey();
    if (LastKeyScan == ScanEnter) return onOk ? 1 : 0;
    if (LastKeyChar == CharEsc || LastKeyScan == ScanF9) return 0;
    if (LastKeyScan == ScanF10) {
      if (!onOk) {
        MarkButton(cancelX, cancelY);
        MarkButton(okX, okY);
      }
      return 1;
    }
    if (LastKeyScan == ScanTab) {
      if (onOk) {
        MarkButton(okX, okY);
        MarkButton(cancelX, cancelY);
        onOk = false;
      } else {
        MarkButton(cancelX, cancelY);
        return -1;
      }
    }
  }
}

}  // namespace

void DlgAddField(int n, uint16_t type, int dotted, int16_t x0, int16_t y, int16_t widthOrState,
                 std::string_view label) {
  DlgField* f = Field(n);
  if (f == nullptr) return;
  ScrSelectFont(Font10x11);
  // Leaves 10 pixels per label character plus a gap of 11: a 5-character label at x0 30 puts the
  // text at 91 and the frame's left edge at 88.
  int16_t x = At(x0 + 11 + 10 * static_cast<int>(label.size()));
  if (dotted == 1) ScrSetLineType(LineDotted);
  *f = DlgField{};
  f->type = type;
  f->y = static_cast<uint16_t>(y);
  if (type == DlgCheckBox) {
    ScrBox(x0, At(y - 2), At(x0 + 14), At(y + 10), FillOutline);
    x = At(x0 + 20);
    if (widthOrState > 0) {
      DlgDrawCheck(x0, At(y - 2), 1);
      f->text[0] = 1;
    }
    f->width = static_cast<uint16_t>(label.size());
  } else {
    f->width = static_cast<uint16_t>(std::clamp<int>(widthOrState, 0, DlgMaxWidth));
    // Keeps the size of the drawn frame when DlgSetLimit later raises width; the difference
    // between the two is what makes a long text scroll.
    f->columns = f->width;
  }
  ScrWriteText(type == DlgCheckBox ? x : x0, y, label);
  f->x = static_cast<uint16_t>(x);
  if (type != DlgCheckBox) {
    ScrBox(At(x - 3), At(y - 2), At(x + 1 + 10 * (f->width + 1)), At(y + 12), FillOutline);
  }
  ScrSetLineType(LineSolid);
}

void DlgSetLimit(int n, int limit) {
  DlgField* f = Field(n);
  if (f == nullptr || f->type != DlgTextField) return;
  f->width = static_cast<uint16_t>(std::clamp<int>(limit, 0, DlgMaxWidth));
  f->length = std::min(f->length, f->width);
  f->editLength = static_cast<uint8_t>(f->length);
  f->text[f->length] = '\0';
}

void DlgSetText(int n, std::string_view text) {
  DlgField* f = Field(n);
  if (f == nullptr || f->type != DlgTextField) return;
  // Stops at the first zero character, then at the field's width: 12 characters given to a field
  // of 8 keep the first 8.
  std::size_t length = std::min<std::size_t>(text.substr(0, text.find('\0')).size(), f->width);
  f->text.fill('\0');
  std::copy_n(text.begin(), length, f->text.begin());
  f->length = static_cast<uint16_t>(length);
  f->editLength = static_cast<uint8_t>(length);
}

// The view points into the field's own record, so a later edit or a new definition of the field
// changes what it shows; copy the text to keep it.
std::string_view DlgText(int n) {
  DlgField* f = Field(n);
  if (f == nullptr || f->type != DlgTextField) return {};
  return {f->text.data(), strnlen(f->text.data(), DlgMaxWidth)};
}

int DlgChecked(int n) {
  DlgField* f = Field(n);
  if (f == nullptr || f->type != DlgCheckBox) return 0;
  return f->text[0] != 0 ? 1 : 0;
}

uint8_t DlgEditField(DlgField& field) {
  return field.type == DlgCheckBox ? EditCheck(field) : EditText(field);
}

void DlgDrawButtons(int16_t okX, int16_t okY, int16_t cancelX, int16_t cancelY) {
  ScrSelectFont(Font10x11);
  ScrSetRule(RuleReplace);
  ScrSetColor(1);
  ScrSetLineType(LineSolid);
  DrawButton(okX, okY, "OK", 29);
  DrawButton(cancelX, cancelY, "Cancel", 11);
}

void DlgDrawCheck(int16_t boxX, int16_t boxY, int on) {
  // A cross is removed by drawing the same strokes in colour 0.
  ScrSetColor(on != 0 ? 1 : 0);
  ScrSetLineType(LineSolid);
  ScrSetRule(RuleReplace);
  ScrPlot(At(boxX + 1), At(boxY + 1));
  ScrLine(At(boxX + 2), At(boxY + 1), At(boxX + 12), At(boxY + 11));
  ScrPlot(At(boxX + 13), At(boxY + 11));
  ScrPlot(At(boxX + 1), At(boxY + 11));
  ScrLine(At(boxX + 2), At(boxY + 11), At(boxX + 12), At(boxY + 1));
  ScrPlot(At(boxX + 13), At(boxY + 1));
  ScrSetColor(1);
}

int DlgRun(int count, int16_t okX, int16_t okY, int16_t cancelX, int16_t cancelY) {
  count = std::clamp(count, 0, DlgFieldCount - 1);
  DlgDrawButtons(okX, okY, cancelX, cancelY);
  ScrSetRule(RuleCell);
  for (int n = 1; n <= count; ++n) {
    DlgField& f = DlgFields[static_cast<std::size_t>(n)];
    if (f.type == DlgTextField && f.length > 0) DrawScrolled(f, DlgText(n).size());
  }
  int current = 1;
  for (;;) {
    if (count == 0) {
      // Nothing to edit: the buttons take the keyboard at once.
      MarkButton(okX, okY);
      int decided = RunButtons(okX, okY, cancelX, cancelY);
      if (decided >= 0) return decided;
      continue;
    }
    DlgField& f = DlgFields[static_cast<std::size_t>(current)];
    DlgEditField(f);
    // Takes over the edited length, because EditText starts from length. Without this, coming back
    // to an empty field after typing ABC into it would cut the text to nothing.
    if (f.type == DlgTextField) f.length = f.editLength;
    if (LastKeyScan == ScanTab || LastKeyScan == ScanEnter) {
      if (++current > count) {
        MarkButton(okX, okY);
        // Past the last field Enter accepts at once, while Tab hands the keyboard to the buttons.
        if (LastKeyChar == CharEnter) return 1;
        int decided = RunButtons(okX, okY, cancelX, cancelY);
        if (decided >= 0) return decided;
        current = 1;
      }
      continue;
    }
    if (LastKeyScan == ScanF10) {
      MarkButton(okX, okY);
      return 1;
    }
    // A key that ended the edit but matches none of these cases, such as an arrow key, falls
    // through, and the same field is edited again.
    if (LastKeyScan == ScanF9 || LastKeyChar == CharEsc) {
      MarkButton(cancelX, cancelY);
      return 0;
    }
  }
}

}  // namespace looksee
