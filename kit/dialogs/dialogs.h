#pragma once
// The dialog engine: a window holding a row of controls that the user moves
// between with the keyboard, driven by a small message protocol. A dialog
// record names its dialog procedure and every control its control
// procedure; StdDialogProc gives the behaviour users see (focus order, Tab
// and arrows, default and cancel controls, hotkeys, groups, F9 and F10).
//
// Calling order: DialogInit, optionally DialogSetValue, DialogOpen,
// DialogStep until a final result, optionally DialogGetValue, DialogClose.
// The caller owns the records; the engine never copies or frees them.

#include <cstdint>
#include <span>
#include <variant>

#include "kit/windows/windows.h"

struct Dialog;
struct DialogControl;
struct EditParams;
struct ButtonParams;

// Dialog messages.
constexpr uint16_t DlgInit = 0;
constexpr uint16_t DlgDraw = 1;
constexpr uint16_t DlgFocus = 2;  // a = control index
constexpr uint16_t DlgKey = 3;    // a = key code
constexpr uint16_t DlgDestroy = 4;

// Control messages.
constexpr uint16_t CtlCreate = 0;  // a = 1 when the control starts focused
constexpr uint16_t CtlDraw = 1;
constexpr uint16_t CtlSet = 2;  // a = mode (0 value, 1 on/off), b = data
constexpr uint16_t CtlKey = 3;  // a = key code
constexpr uint16_t CtlFocus = 4;
constexpr uint16_t CtlUnfocus = 5;
constexpr uint16_t CtlGet = 6;  // a = kind, b = destination
constexpr uint16_t CtlDestroy = 7;

// CtlSet modes.
constexpr int32_t SetValue = 0;
constexpr int32_t SetState = 1;

// Answers to CtlKey.
constexpr int16_t KeyUnused = 0;
constexpr int16_t KeyUsed = 1;
constexpr int16_t KeyPick = 2;      // used; turn this control on within its group
constexpr int16_t KeyActivate = 3;  // pressed: the dialog ends with this control's index

// Dialog results besides a control index (0 or more). -1, -2 and indexes
// are final.
constexpr int16_t DlgOk = -1;
constexpr int16_t DlgCancel = -2;
constexpr int16_t DlgContinue = -3;
constexpr int16_t DlgIgnored = -4;

// Dialog flags.
constexpr uint32_t DlgPoll = 0x0001;  // DialogStep returns at once when no key waits

// Control flags.
constexpr uint32_t CtlGroupMask = 0x00007;
constexpr uint32_t CtlCancel = 0x10000;
constexpr uint32_t CtlDefault = 0x20000;
constexpr uint32_t CtlPressOnHotkey = 0x40000;

// The second argument of a message, as the message and its mode or kind
// need it: CtlSet mode 0 a text, mode 1 on (1) or off (0); CtlGet kind 0 a
// buffer to copy into, kind 1 where to store the text's address, kind 2
// where to store a number. A message given the wrong alternative answers 0.
using DlgData =
    std::variant<std::monostate, int16_t, const char*, std::span<char>, const char**, int16_t*>;

using DialogProc = int16_t (*)(uint16_t message, int32_t a, const DlgData& b, Dialog& dialog);
using ControlProc = int16_t (*)(uint16_t message, int32_t a, const DlgData& b, Dialog& dialog,
                                DialogControl& control);

// A control kind's parameter block, or none for its defaults.
using ControlParams = std::variant<std::monostate, const EditParams*, const ButtonParams*>;

struct DialogControl {
  int16_t x = 0, y = 0;  // relative to the dialog window's client area
  int16_t width = 0, height = 0;
  uint32_t flags = 0;
  const char* label = nullptr;  // '&' before the hotkey character
  ControlParams params = {};
  ControlProc proc = nullptr;
  uint16_t stateSize = 0;  // bytes of the private state the kind needs
  void* state = nullptr;   // made at CtlCreate, released at CtlDestroy
};

struct Dialog {
  int16_t width = 0;  // the window spans (x, y) to (x + width, y + height)
  int16_t height = 0;
  uint32_t flags = 0;
  int16_t initialFocus = -1;
  int16_t count = 0;                       // controls in use, at most controls.size()
  std::span<DialogControl> controls = {};  // in focus order
  DialogProc proc = nullptr;
  Window* window = nullptr;  // while open
  void* extra = nullptr;     // owned; released (KitFree) when the controls are destroyed
  int16_t focus = -1;
};

int16_t DialogInit(Dialog& dialog);
int16_t DialogSetValue(Dialog& dialog, int16_t i, int32_t a, const DlgData& b);
// Opens the window (style 82) unless it is open, then draws the controls;
// 0 when no window can be made.
int16_t DialogOpen(Dialog& dialog, int16_t x, int16_t y, const char* title);
// Handles keys until a final result; with `keyOut` one key per call, stored
// there (0 when none was read). In poll mode an idle keyboard gives -3.
int16_t DialogStep(Dialog& dialog, uint16_t* keyOut);
int16_t DialogGetValue(Dialog& dialog, int16_t i, int32_t a, const DlgData& b);
int16_t DialogFocus(Dialog& dialog, int16_t i);
int16_t DialogFocusIndex(const Dialog& dialog);
int16_t DialogClose(Dialog& dialog);

int16_t StdDialogProc(uint16_t message, int32_t a, const DlgData& b, Dialog& dialog);

// The whole dialogs layer back at its program-start state: the fields'
// insert mode, the message box's records and no box up.
void ResetDialogsState();

// The key code that Alt with the character gives, or 0.
uint16_t AltKeyCode(uint8_t character);

// The controls in use (count cut to the array).
std::span<DialogControl> DialogControls(const Dialog& dialog);
// Sends a message to control i; 0 when there is no such control.
int16_t SendControl(Dialog& dialog, int16_t i, uint16_t message, int32_t a, const DlgData& b = {});
