/*
 * Edits one line of text in a fixed buffer that always ends in a zero byte, so the length is
 * measured when needed and not stored. Keys change the text, the cursor and the scroll position
 * together, and then the whole field is redrawn. Gaining the focus saves a copy of the text for
 * Esc and marks the field as untouched, which makes the first edit replace everything. The insert
 * mode is shared by all fields, while the rest lives in the control's own state.
 */
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "kit/dialogs/controls.h"
#include "kit/graphics/hotkey.h"
#include "kit/graphics/memory.h"
#include "kit/keys/keys.h"

int16_t InsertMode = 1;

namespace {

EditState* StateOf(DialogControl& c) {
  return c.state != nullptr && c.stateSize >= sizeof(EditState) ? static_cast<EditState*>(c.state)
                                                                : nullptr;
}

int16_t Length(const EditState& s) {
  return static_cast<int16_t>(::strnlen(s.text.data(), s.text.size()));
}

std::string_view Text(const EditState& s) {
  return {s.text.data(), static_cast<std::size_t>(Length(s))};
}

// Puts the cursor in the last visible cell: cursor 12 with 10 visible gives 3, showing characters
// 3 to 12. Up to cursor 9 the result is 0.
int16_t FirstScroll(int16_t cursor, int16_t visible) {
  return static_cast<int16_t>(std::max(0, cursor - visible + 1));
}

int16_t CellWidth(uint16_t font) {
  const int16_t m = TextWidthFn(font, "M");
  // Create divides by this width, so it must not be 0.
  return m > 0 ? m : 1;
}

void Draw(Dialog& d, DialogControl& c, const EditState& s) {
  if (d.window == nullptr) return;
  GrBegin();
  const auto x = static_cast<int16_t>(d.window->clientX + c.x);
  const auto y = static_cast<int16_t>(d.window->clientY + c.y);
  const int16_t fh = FontHeightFn(s.font);
  const auto a = static_cast<int16_t>(x + s.labelWidth);
  const std::string_view text = Text(s);
  // Cut to the length because substr throws when it starts past the end.
  const std::size_t scroll = std::min<std::size_t>(static_cast<std::size_t>(s.scroll), text.size());
  const std::string_view rest = text.substr(scroll);
  const std::string_view shown =
      rest.substr(0, static_cast<std::size_t>(std::max<int16_t>(s.visible, 0)));

  GrSetColor(1);
  if (c.label != nullptr) DrawHotkeyText(x, y, RuleCell, s.font, c.label);
  GrSetLineType(0xAAAA);
  GrBox(static_cast<int16_t>(a - 2), static_cast<int16_t>(y - 2),
        static_cast<int16_t>(a + s.fieldWidth + 1), static_cast<int16_t>(y + fh + 1), BoxOutline);
  // The line type outlasts the call, so the dotted pattern must be put back to solid for later
  // drawing.
  GrSetLineType(LineSolid);
  DrawTextFn(a, y, RuleCell, s.font, shown);
  if (s.untouched != 0) {
    const int16_t w = TextWidthFn(s.font, shown);
    GrSetRule(RuleInvert);
    GrBox(a, y, static_cast<int16_t>(a + w), static_cast<int16_t>(y + fh - 1), BoxSolid);
    GrSetRule(RuleCell);
  }
  // The area after the text is blanked to wipe out characters left from a longer text. It is
  // measured on all the text from the scroll position, so text that runs past the field leaves
  // nothing to blank.
  const int16_t w = TextWidthFn(s.font, rest);
  if (w < s.fieldWidth) {
    GrSetColor(0);
    GrBox(static_cast<int16_t>(a + w), y, static_cast<int16_t>(a + s.fieldWidth - 1),
          static_cast<int16_t>(y + fh - 1), BoxSolid);
    GrSetColor(1);
  }
  if (s.focused != 0) {
    // clamp needs its lower bound not above the upper one, which holds because scroll was cut to
    // the text's length.
    const std::size_t cursor = std::clamp<std::size_t>(
        static_cast<std::size_t>(std::max<int16_t>(s.cursor, 0)), scroll, text.size());
    const auto cx =
        static_cast<int16_t>(a + TextWidthFn(s.font, text.substr(scroll, cursor - scroll)));
    const int16_t cw = cursor < text.size() ? TextWidthFn(s.font, text.substr(cursor, 1))
                                            : TextWidthFn(s.font, " ");
    // The caret fills the whole cell in insert mode and the lower part in overwrite mode: a font
    // 11 high starts it at y + 5. It is as wide as the character under it, or a blank at the end.
    const auto top = static_cast<int16_t>(InsertMode != 0 ? y : y + fh / 2);
    GrXorBox(cx, top, static_cast<int16_t>(cx + cw - 1), static_cast<int16_t>(y + fh - 1));
  }
  GrEnd();
}

void ClearWhenUntouched(EditState& s) {
  if (s.untouched == 0) return;
  EditSetText(s, "");
  s.untouched = 0;
}

void MoveLeft(EditState& s) {
  if (s.cursor <= 0) return;
  --s.cursor;
  if (s.cursor < s.scroll) s.scroll = s.cursor;
}

void MoveRight(EditState& s) {
  if (s.cursor >= Length(s)) return;
  ++s.cursor;
  // Scrolls by one when the cursor would leave the view: with 10 visible and scroll 0, cursor 10
  // makes scroll 1, the same as FirstScroll gives.
  if (s.cursor >= s.scroll + s.visible) ++s.scroll;
}

void Remove(EditState& s, int16_t at) {
  const int16_t length = Length(s);
  if (at < 0 || at >= length) return;
  char* p = s.text.data();
  std::memmove(p + at, p + at + 1, static_cast<std::size_t>(length - at));  // terminator too
}

// With "abc" and the cursor at 1, typing x gives "axbc" in insert mode and "axc" in overwrite
// mode.
void Type(EditState& s, char character) {
  ClearWhenUntouched(s);
  const int16_t length = Length(s);
  if (length >= s.capacity) return;  // full: dropped, still used
  char* p = s.text.data();
  const int16_t at = std::clamp<int16_t>(s.cursor, 0, length);
  // At the end of the text overwrite mode also has to shift, since otherwise the character would
  // land on the terminator. The length is below the capacity here, so the shifted terminator still
  // fits the capacity + 1 bytes.
  if (InsertMode != 0 || at == length) {
    std::memmove(p + at + 1, p + at, static_cast<std::size_t>(length - at + 1));
  }
  p[at] = character;
  MoveRight(s);
}

// Replaces the whole text and does not insert at the cursor. Going through EditSetText clears what
// is left behind the pasted text and puts the cursor at its end.
void Paste(EditState& s) {
  ClipboardPaste(s.text, static_cast<uint16_t>(s.capacity - 1));
  const std::string pasted(Text(s));
  EditSetText(s, pasted);
}

int16_t Key(Dialog& d, DialogControl& c, EditState& s, uint16_t key) {
  const uint16_t k = KeyCompareCode(key);
  switch (k) {
    case KeyBackspace:
      ClearWhenUntouched(s);
      if (s.cursor > 0) {
        Remove(s, static_cast<int16_t>(s.cursor - 1));
        MoveLeft(s);
      }
      break;
    case KeyLeft:
      MoveLeft(s);
      break;
    case KeyRight:
      MoveRight(s);
      break;
    case KeyHome:
      s.cursor = s.scroll = 0;
      break;
    case KeyEnd:
      s.cursor = Length(s);
      s.scroll = FirstScroll(s.cursor, s.visible);
      break;
    case KeyIns:
      InsertMode = InsertMode != 0 ? 0 : 1;
      break;
    case KeyDel:
      ClearWhenUntouched(s);
      if (s.cursor < Length(s)) Remove(s, s.cursor);
      break;
    case KeyEsc: {
      // An untouched field has nothing to undo, so Esc goes on to the dialog. After an edit the
      // first Esc brings back the saved text and the second one cancels.
      if (s.untouched != 0) return KeyUnused;
      const std::string before(s.saved != nullptr ? s.saved : "");
      EditSetText(s, before);
      s.untouched = 1;
      break;
    }
    case KeyCut:
      // The text must be copied out before it is cleared.
      ClipboardCopy(Text(s));
      EditSetText(s, "");
      s.cursor = s.scroll = 0;
      break;
    case KeyCopy:
      ClipboardCopy(Text(s));
      break;
    case KeyPaste:
      Paste(s);
      break;
    default:
      if (k < 0x20 || k > 0xFF) return KeyUnused;
      Type(s, static_cast<char>(k));
      break;
  }
  // Every other used key, even a cursor move or Ins, ends the untouched state. Copying keeps it
  // and Esc has just set it.
  if (k != KeyEsc && k != KeyCopy) s.untouched = 0;
  Draw(d, c, s);
  return KeyUsed;
}

int16_t Create(DialogControl& c, int32_t startsFocused) {
  if (c.stateSize < sizeof(EditState)) return 0;
  void* block = KitAlloc(c.stateSize);
  if (block == nullptr) return 0;
  const EditParams* const* given = std::get_if<const EditParams*>(&c.params);
  const EditParams* params = given != nullptr ? *given : nullptr;
  auto* s = new (block) EditState{};
  s->font = params != nullptr ? params->font : Font10x11;
  s->labelWidth = c.label != nullptr ? HotkeyTextWidth(s->font, c.label) : 0;
  if (c.width > 0) {
    // A width of 100 with a label of 30 and cells of 10 leaves a field of 70, so 7 characters are
    // visible and the default capacity is 6. A width of -12 gives 12 visible characters and a
    // field of 120, with the label's width added outside it.
    s->fieldWidth = static_cast<int16_t>(c.width - s->labelWidth);
    s->visible = static_cast<int16_t>(std::max(0, s->fieldWidth / CellWidth(s->font)));
  } else {
    s->visible = static_cast<int16_t>(-c.width);
    s->fieldWidth = static_cast<int16_t>(CellWidth(s->font) * s->visible);
  }
  s->capacity = params != nullptr ? params->capacity : static_cast<int16_t>(s->visible - 1);
  void* text = s->capacity >= 1 ? KitAlloc(static_cast<uint16_t>(s->capacity + 1)) : nullptr;
  // Covers both a capacity below 1 and failed memory. The state block is released here because
  // c.state does not yet point to it.
  if (text == nullptr) {
    s->~EditState();
    KitFree(block);
    return 0;
  }
  s->text = {static_cast<char*>(text), static_cast<std::size_t>(s->capacity + 1)};
  std::fill(s->text.begin(), s->text.end(), '\0');
  // Needs the capacity and the buffer in place, since EditSetText does nothing without them.
  EditSetText(*s, params != nullptr && params->initialText != nullptr ? params->initialText : "");
  s->focused = startsFocused != 0 ? 1 : 0;
  s->untouched = 0;
  s->saved = nullptr;
  c.state = s;
  return 1;
}

void Destroy(DialogControl& c, EditState& s) {
  KitFree(s.saved);
  KitFree(s.text.data());
  s.~EditState();
  KitFree(c.state);
  c.state = nullptr;
}

int16_t Get(EditState& s, int32_t kind, const DlgData& b) {
  switch (kind) {
    case 0:
      if (const auto* into = std::get_if<std::span<char>>(&b); into != nullptr && !into->empty()) {
        const std::string_view text = Text(s);
        const std::size_t n = std::min(text.size(), into->size() - 1);
        std::copy_n(text.begin(), n, into->begin());
        (*into)[n] = '\0';
        return 1;
      }
      return 0;
    case 1:
      if (const auto* into = std::get_if<const char**>(&b); into != nullptr && *into != nullptr) {
        **into = s.text.data();
        return 1;
      }
      return 0;
    case 2:
      if (const auto* into = std::get_if<int16_t*>(&b); into != nullptr && *into != nullptr) {
        // Decimal, kept to 16 bits: blanks and tabs, an optional sign, digits.
        const char* p = s.text.data();
        while (*p == ' ' || *p == '\t') ++p;
        const bool negative = *p == '-';
        if (*p == '-' || *p == '+') ++p;
        // Stops at the first character that is not a digit, so "12a" gives 12 and "abc" gives 0.
        // Larger numbers wrap: "70000" becomes 70000 - 65536 = 4464.
        uint16_t value = 0;
        for (; *p >= '0' && *p <= '9'; ++p) value = static_cast<uint16_t>(value * 10 + (*p - '0'));
        **into = static_cast<int16_t>(negative ? static_cast<uint16_t>(-value) : value);
        return 1;
      }
      return 0;
    default:
      return 0;
  }
}

}  // namespace

void EditSetText(EditState& s, std::string_view text) {
  if (s.capacity < 1 || s.text.size() < static_cast<std::size_t>(s.capacity) + 1) return;
  const std::size_t capacity = static_cast<std::size_t>(s.capacity);
  const std::string copy(text.substr(0, std::min(text.size(), capacity)));  // may alias the buffer
  std::fill(s.text.begin(), s.text.end(), '\0');
  std::copy(copy.begin(), copy.end(), s.text.begin());
  // Keeps one character less than typing may reach: with capacity 6, "ABCDEFG" is first cut to
  // "ABCDEF" and then to "ABCDE", with the cursor at 5.
  s.text[capacity - 1] = '\0';
  s.cursor = Length(s);
  s.scroll = FirstScroll(s.cursor, s.visible);
}

int16_t EditProc(uint16_t message, int32_t a, const DlgData& b, Dialog& dialog,
                 DialogControl& control) {
  if (message == CtlCreate) return Create(control, a);
  EditState* s = StateOf(control);
  if (s == nullptr) return 0;
  switch (message) {
    case CtlDraw:
      Draw(dialog, control, *s);
      return 1;
    case CtlSet: {
      if (a != SetValue) return 0;
      const char* const* text = std::get_if<const char*>(&b);
      EditSetText(*s, text != nullptr && *text != nullptr ? *text : "");
      Draw(dialog, control, *s);
      return 1;
    }
    case CtlKey:
      return Key(dialog, control, *s, static_cast<uint16_t>(a));
    case CtlFocus:
      s->focused = s->untouched = 1;
      s->cursor = Length(*s);
      // A field can get the focus twice without losing it, as at creation and a repeated draw, so
      // an older copy is freed first.
      KitFree(s->saved);
      s->saved = KitStrDup(Text(*s));
      s->scroll = FirstScroll(s->cursor, s->visible);
      Draw(dialog, control, *s);
      return 1;
    case CtlUnfocus:
      // Without the focus there is no selection and no undo; the next CtlFocus saves the text as
      // it is then.
      s->focused = s->untouched = 0;
      KitFree(s->saved);
      s->saved = nullptr;
      Draw(dialog, control, *s);
      return 1;
    case CtlGet:
      return Get(*s, a, b);
    case CtlDestroy:
      Destroy(control, *s);
      return 1;
    default:
      return 0;
  }
}
