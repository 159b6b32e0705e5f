/*
 * Runs a push button as a message-driven control: creation makes its private state, and later
 * messages draw it, change its text, move the focus or release it, all finding that state through
 * one checked lookup. While no state is held, such messages answer 0. A change of text or focus
 * redraws the button at once. A press is only reported as the answer to a key; the dialog engine
 * turns it into the dialog's result.
 */
#include <new>

#include "kit/dialogs/controls.h"
#include "kit/graphics/hotkey.h"
#include "kit/graphics/memory.h"
#include "kit/keys/keys.h"

namespace {

ButtonState* StateOf(DialogControl& c) {
  return c.state != nullptr && c.stateSize >= sizeof(ButtonState)
             ? static_cast<ButtonState*>(c.state)
             : nullptr;
}

int16_t S(int32_t v) {
  return static_cast<int16_t>(v);
}

// Rounded corners, a one-pixel top and left edge and a three-pixel right and
// bottom edge; a default button has a three-pixel edge all round. The face
// is ink while the button has the focus.
void Draw(Dialog& d, DialogControl& c, const ButtonState& s) {
  // A button can get its text before the dialog has a window; the text is kept and shows at the
  // first draw.
  if (d.window == nullptr) return;
  GrBegin();
  const int32_t x = d.window->clientX + c.x;
  const int32_t y = d.window->clientY + c.y;
  const int32_t x2 = x + c.width + 1;
  const int32_t y2 = y + c.height + 2;
  const bool isDefault = (c.flags & CtlDefault) != 0;
  const int32_t e = isDefault ? 1 : 0;
  const int32_t dd = isDefault ? 2 : 0;
  const auto face = static_cast<uint16_t>(s.focused != 0 ? 1 : 0);

  GrSetColor(1);
  GrSetRule(RuleReplace);
  // With e = 0 the top left corner stays put while the right and bottom edges step inward, giving
  // edges of 1 and 3 pixels. With e = 1 both corners step, so all four edges are 3 pixels.
  for (int32_t i = 0; i < 3; ++i)
    GrBox(S(x + e * i), S(y + e * i), S(x2 - i), S(y2 - i), BoxOutline);
  GrLine(S(x + dd), S(y + 2 + dd), S(x + 2 + dd), S(y + dd));
  GrLine(S(x + 1 + dd), S(y + 2 + dd), S(x + 3 + dd), S(y + dd));
  GrPlot(S(x + 1 + dd), S(y2 - 3));
  GrPlot(S(x2 - 3), S(y2 - 3));
  GrPlot(S(x2 - 3), S(y + 1 + dd));

  // The boxes above have square corners, so the rounding is cut out afterwards in colour 0.
  GrSetColor(0);
  GrPlot(S(x), S(y));
  GrPlot(S(x2), S(y));
  GrPlot(S(x), S(y2));
  GrPlot(S(x2), S(y2));
  GrLine(S(x), S(y + 1), S(x + 1), S(y));
  GrLine(S(x2 - 1), S(y), S(x2), S(y + 1));
  GrLine(S(x2 - 1), S(y2), S(x2), S(y2 - 1));
  GrLine(S(x), S(y2 - 1), S(x + 1), S(y2));
  GrSetColor(1);

  // One block and four one-pixel strips around it fill the face, each strip stopping short so that
  // the inner corners stay round.
  GrFillBox(S(x + 2 + dd), S(y + 2 + dd), S(x2 - 4), S(y2 - 4), face);
  GrFillBox(S(x + 1 + dd), S(y + 3 + dd), S(x + 1 + dd), S(y2 - 4), face);
  GrFillBox(S(x + 3 + dd), S(y + 1 + dd), S(x2 - 4), S(y + 1 + dd), face);
  GrFillBox(S(x + 2 + dd), S(y2 - 3), S(x2 - 4), S(y2 - 3), face);
  GrFillBox(S(x2 - 3), S(y + 2 + dd), S(x2 - 3), S(y2 - 4), face);

  const char* label = s.labelText != nullptr ? s.labelText : c.label;
  if (label != nullptr) {
    // Inverting keeps the label readable on both faces. A label 40 wide in a button 60 wide starts
    // at x + 10.
    DrawHotkeyText(S(x + (c.width - HotkeyTextWidth(s.font, label)) / 2),
                   S(y + (c.height - FontHeightFn(s.font)) / 2 + 1), RuleInvert, s.font, label);
  }
  GrEnd();
}

int16_t Create(DialogControl& c, int32_t startsFocused) {
  if (c.stateSize < sizeof(ButtonState)) return 0;
  void* block = KitAlloc(c.stateSize);
  if (block == nullptr) return 0;
  const ButtonParams* const* given = std::get_if<const ButtonParams*>(&c.params);
  auto* s = new (block) ButtonState{};
  s->font = given != nullptr && *given != nullptr ? (*given)->font : Font10x11;
  s->focused = startsFocused != 0 ? 1 : 0;
  // With this flag a hotkey both focuses the button and queues a Space, which comes back as CtlKey
  // and presses it.
  c.flags |= CtlPressOnHotkey;
  c.state = s;
  return 1;
}

}  // namespace

int16_t ButtonProc(uint16_t message, int32_t a, const DlgData& b, Dialog& dialog,
                   DialogControl& control) {
  if (message == CtlCreate) return Create(control, a);
  ButtonState* s = StateOf(control);
  if (s == nullptr) return 0;
  switch (message) {
    case CtlDraw:
      Draw(dialog, control, *s);
      return 1;
    case CtlSet: {
      if (a != SetValue) return 0;
      const char* const* text = std::get_if<const char*>(&b);
      KitFree(s->labelText);
      // A null or missing text leaves labelText null, so the control's own label shows again.
      s->labelText = text != nullptr && *text != nullptr ? KitStrDup(*text) : nullptr;
      Draw(dialog, control, *s);
      return 1;
    }
    case CtlKey: {
      const uint16_t k = KeyCompareCode(static_cast<uint16_t>(a));
      return k == KeyEnter || k == KeySpace ? KeyActivate : KeyUnused;
    }
    case CtlFocus:
    case CtlUnfocus:
      s->focused = message == CtlFocus ? 1 : 0;
      Draw(dialog, control, *s);
      return 1;
    case CtlDestroy:
      KitFree(s->labelText);
      s->~ButtonState();
      KitFree(control.state);
      control.state = nullptr;
      return 1;
    default:
      return 0;
  }
}
