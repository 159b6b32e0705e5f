/*
 * Carries a dialog from creation to closing by passing messages: the public calls go to the
 * dialog's procedure, and the standard one passes them on to the controls in array order. The
 * focus index in the record is the state they share, and it decides which control sees a key
 * first. Keys that control leaves unused then move the focus, look for a hotkey or end the dialog.
 * Some actions are not done directly but queued as keys, so they take effect in a later step.
 */
#include "kit/dialogs/dialogs.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "kit/graphics/graphics.h"
#include "kit/graphics/memory.h"
#include "kit/keys/keys.h"

namespace {

constexpr uint16_t EnterKeys[] = {KeyEnter, 0};
constexpr uint16_t SpaceKeys[] = {KeySpace, 0};

// clang-format off
constexpr std::array<uint8_t, 26> LetterScanCodes = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
// clang-format on

int16_t Count(const Dialog& d) {
  return static_cast<int16_t>(DialogControls(d).size());
}

// An index outside the controls, such as focus -1, has no flags, so callers may pass the focus
// unchecked.
uint32_t Flags(const Dialog& d, int16_t i) {
  return i >= 0 && i < Count(d) ? d.controls[static_cast<std::size_t>(i)].flags : 0;
}

uint8_t Upper(uint8_t c) {
  return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 'a' + 'A') : c;
}

// Stops at the first control that cannot be made and answers 0; the controls before it keep their
// state until DlgDestroy.
int16_t CreateAll(Dialog& d) {
  d.focus = d.initialFocus;
  for (int16_t i = 0; i < Count(d); ++i) {
    if (SendControl(d, i, CtlCreate, i == d.focus ? 1 : 0) == 0) return 0;
  }
  return 1;
}

int16_t DrawAll(Dialog& d) {
  for (int16_t i = 0; i < Count(d); ++i) {
    if (SendControl(d, i, CtlDraw, 0) == 0) return 0;
  }
  // Sent after every control is drawn, so the focused one redraws itself on top. Its answer does
  // not change the result.
  if (Count(d) > 0 && d.focus >= 0) SendControl(d, d.focus, CtlFocus, 0);
  return 1;
}

int16_t SetFocus(Dialog& d, int16_t i) {
  const int16_t old = d.focus;
  // A control may refuse to lose the focus, and then nothing changes.
  if (old >= 0 && SendControl(d, old, CtlUnfocus, 0) == 0) return 0;
  const int16_t accepted = SendControl(d, i, CtlFocus, 0);
  if (accepted != 0) {
    d.focus = i;
  } else if (old >= 0) {
    // The new control refused or does not exist, so the old one, already told it lost the focus,
    // gets it back.
    SendControl(d, old, CtlFocus, 0);
  }
  return accepted;
}

int16_t DestroyAll(Dialog& d) {
  int16_t result = 1;
  for (int16_t i = 0; i < Count(d); ++i) {
    if (SendControl(d, i, CtlDestroy, 0) == 0) {
      result = 0;
      break;
    }
  }
  // Released even when a control refused, and cleared so that a second destroy does not free it
  // twice.
  KitFree(d.extra);
  d.extra = nullptr;
  return result;
}

// The focus goes to the next control that takes it, wrapping, the old
// control last; with no focus the search starts at the first (forward) or
// the last (back) control.
void MoveFocus(Dialog& d, int16_t direction) {
  const int16_t count = Count(d);
  if (count == 0) return;
  int16_t i;
  if (d.focus >= 0) {
    if (SendControl(d, d.focus, CtlUnfocus, 0) == 0) return;
    i = d.focus;
  } else {
    // Sets up a full round without a focused control. With 4 controls, forward starts from i = -1
    // and tries 0, 1, 2, 3; back goes from -1 to -2, wraps to 3 and tries 3, 2, 1, 0. The value
    // put in d.focus here only serves as the stop mark.
    d.focus = direction > 0 ? static_cast<int16_t>(count - 1) : 0;
    i = -1;
  }
  const int16_t stop = d.focus;
  for (;;) {
    i = static_cast<int16_t>(i + direction);
    if (i < 0) i = static_cast<int16_t>(count - 1);
    i = static_cast<int16_t>(i % count);
    if (SendControl(d, i, CtlFocus, 0) != 0) {
      d.focus = i;
      return;
    }
    if (i == stop) break;
  }
  // Every control refused, the old one included, so nothing has the focus.
  d.focus = -1;
}

// Turns the others of the group off before turning this one on. Group 0 means no group, which also
// covers an index of -1.
void PickInGroup(Dialog& d, int16_t i) {
  const uint32_t group = Flags(d, i) & CtlGroupMask;
  if (group == 0) return;
  for (int16_t k = 0; k < Count(d); ++k) {
    if (k != i && (Flags(d, k) & CtlGroupMask) == group) DialogSetValue(d, k, SetState, int16_t{0});
  }
  DialogSetValue(d, i, SetState, int16_t{1});
}

// The marked control is focused and Enter queued, so it is pressed through its own CtlKey in the
// next step, just as if the user had done it. Only the first control with the mark is tried; if it
// refuses the focus the key is ignored. Without a marked control the answer is DlgOk or DlgCancel.
int16_t DefaultKey(Dialog& d, uint16_t key) {
  const uint32_t mark = key == KeyEsc ? CtlCancel : CtlDefault;
  for (int16_t i = 0; i < Count(d); ++i) {
    if ((Flags(d, i) & mark) == 0) continue;
    if (SetFocus(d, i) == 0) return DlgIgnored;
    QueueKeys(EnterKeys);
    return DlgContinue;
  }
  return key == KeyEnter ? DlgOk : DlgCancel;
}

// The character after the label's first '&', or 0.
uint8_t HotkeyOf(const DialogControl& c) {
  if (c.label == nullptr) return 0;
  const char* mark = std::strchr(c.label, '&');
  return mark == nullptr ? 0 : static_cast<uint8_t>(mark[1]);
}

// For a label with "&S", 's' (0x73) is raised to 'S' and matches, and so does Alt+S, 0x1F00, whose
// low byte is 0 and which is compared as a whole code. The first match decides, even when it
// refuses the focus.
int16_t Hotkey(Dialog& d, uint16_t key) {
  const uint8_t character = static_cast<uint8_t>(key & 0xFF);
  const uint16_t wanted = character != 0 ? Upper(character) : key;
  for (int16_t i = 0; i < Count(d); ++i) {
    const DialogControl& c = d.controls[static_cast<std::size_t>(i)];
    const uint8_t hotkey = HotkeyOf(c);
    if (hotkey == 0) continue;
    if (wanted != Upper(hotkey) && key != AltKeyCode(hotkey)) continue;
    const int16_t focused = SetFocus(d, i);
    if (focused != 0 && (c.flags & CtlPressOnHotkey) != 0) QueueKeys(SpaceKeys);
    return focused;
  }
  return 0;
}

int16_t KeyStep(Dialog& d, uint16_t key) {
  if (d.focus >= 0 && d.focus < Count(d)) {
    // The focused control sees the key before the dialog does, so a text field can use letters
    // that are hotkeys elsewhere.
    const int16_t used = SendControl(d, d.focus, CtlKey, key);
    if (used != KeyUnused) {
      if (used == KeyPick) PickInGroup(d, d.focus);
      if (used == KeyActivate) return d.focus;
      return DlgContinue;
    }
  }
  switch (KeyCompareCode(key)) {
    case KeyEnter: {
      const int16_t r = DefaultKey(d, KeyEnter);
      // Enter without a default control moves on like Tab; it gives DlgOk only in a dialog that
      // has no controls.
      if (r != DlgOk || Count(d) == 0) return r;
      MoveFocus(d, +1);
      return DlgContinue;
    }
    case KeyTab:
      MoveFocus(d, +1);
      return DlgContinue;
    case KeyRight:
    case KeyDown:
      MoveFocus(d, +1);
      // MoveFocus may leave the focus at -1, in which case this does nothing.
      PickInGroup(d, d.focus);
      return DlgContinue;
    case KeyShiftTab:
      MoveFocus(d, -1);
      return DlgContinue;
    case KeyLeft:
    case KeyUp:
      MoveFocus(d, -1);
      PickInGroup(d, d.focus);
      return DlgContinue;
    case KeyEsc:
      return DefaultKey(d, KeyEsc);
    case KeyF9:
      return DlgCancel;
    case KeyF10:
      return DlgOk;
    default:
      if (Hotkey(d, key) == 0) return DlgIgnored;
      PickInGroup(d, d.focus);
      return DlgContinue;
  }
}

}  // namespace

std::span<DialogControl> DialogControls(const Dialog& dialog) {
  const auto count = static_cast<std::size_t>(std::max<int16_t>(dialog.count, 0));
  // A negative count gives no controls, and a count of 5 over 3 records gives 3; first() must not
  // be asked for more than the span holds.
  return dialog.controls.first(std::min(count, dialog.controls.size()));
}

int16_t SendControl(Dialog& dialog, int16_t i, uint16_t message, int32_t a, const DlgData& b) {
  if (i < 0 || i >= Count(dialog)) return 0;
  DialogControl& c = dialog.controls[static_cast<std::size_t>(i)];
  return c.proc == nullptr ? 0 : c.proc(message, a, b, dialog, c);
}

int16_t StdDialogProc(uint16_t message, int32_t a, const DlgData&, Dialog& dialog) {
  switch (message) {
    case DlgInit:
      return CreateAll(dialog);
    case DlgDraw:
      return DrawAll(dialog);
    case DlgFocus:
      return SetFocus(dialog, static_cast<int16_t>(a));
    case DlgKey:
      return KeyStep(dialog, static_cast<uint16_t>(a));
    case DlgDestroy:
      return DestroyAll(dialog);
    default:
      return 0;
  }
}

namespace {
int16_t Send(Dialog& d, uint16_t message, int32_t a = 0) {
  return d.proc == nullptr ? 0 : d.proc(message, a, {}, d);
}
}  // namespace

int16_t DialogInit(Dialog& dialog) {
  return Send(dialog, DlgInit);
}

int16_t DialogSetValue(Dialog& dialog, int16_t i, int32_t a, const DlgData& b) {
  GrBegin();
  const int16_t result = SendControl(dialog, i, CtlSet, a, b);
  GrEnd();
  return result;
}

int16_t DialogOpen(Dialog& dialog, int16_t x, int16_t y, const char* title) {
  GrBegin();
  if (dialog.window == nullptr) {
    dialog.window = WindowOpen(WinStyleDialog, x, y, static_cast<int16_t>(x + dialog.width),
                               static_cast<int16_t>(y + dialog.height), title);
  }
  // An already open window is kept, so a further call only draws the controls again.
  const int16_t result = dialog.window != nullptr ? Send(dialog, DlgDraw) : 0;
  GrEnd();
  return result;
}

int16_t DialogStep(Dialog& dialog, uint16_t* keyOut) {
  int16_t result;
  uint16_t key;
  do {
    result = DlgContinue;
    key = 0;
    if ((dialog.flags & DlgPoll) != 0 && KeyAvailable() == 0) break;
    key = ReadKey();
    // Without keyOut the loop runs on over unfinished results. In poll mode it uses up the waiting
    // keys and then leaves with DlgContinue and key 0.
    result = Send(dialog, DlgKey, key);
  } while (keyOut == nullptr && (result == DlgContinue || result == DlgIgnored));
  if (keyOut != nullptr) *keyOut = key;
  return result;
}

int16_t DialogGetValue(Dialog& dialog, int16_t i, int32_t a, const DlgData& b) {
  return SendControl(dialog, i, CtlGet, a, b);
}

int16_t DialogFocus(Dialog& dialog, int16_t i) {
  return Send(dialog, DlgFocus, i);
}

int16_t DialogFocusIndex(const Dialog& dialog) {
  return dialog.focus;
}

int16_t DialogClose(Dialog& dialog) {
  const int16_t result = Send(dialog, DlgDestroy);
  WindowClose(dialog.window);
  dialog.window = nullptr;
  return result;
}

uint16_t AltKeyCode(uint8_t character) {
  character = Upper(character);
  if (character == '0') return 0x8100;
  // '1' is 0x31, and 0x31 + 0x47 = 0x78 gives 0x7800; '9' gives 0x8000. '0' comes before '1' as a
  // character but after '9' as a key code, hence its own line above.
  if (character >= '1' && character <= '9') return static_cast<uint16_t>((character + 0x47) << 8);
  if (character >= 'A' && character <= 'Z')
    return static_cast<uint16_t>(LetterScanCodes[static_cast<std::size_t>(character - 'A')] << 8);
  return 0;
}
