/*
 * Runs the dialog that asks for a picture's path, with a text field, a list of the folder's
 * pictures and two buttons. AskPicture fills the shared PictureList and calls RunDialog, once for
 * each showing; while the dialog is up, ListProc answers the list's messages, Choose moves the
 * selection and copies its path to the field, and DrawList paints it. Afterwards AskPicture
 * decides from the ending control, the selection and the field's text whether to return a path,
 * list another folder or ask again.
 */
#include "saver/open.h"

#include <algorithm>
#include <array>
#include <vector>

#include "kit/bars/bars.h"
#include "kit/dialogs/controls.h"
#include "kit/dialogs/dialogs.h"
#include "kit/graphics/graphics.h"
#include "kit/keys/keys.h"
#include "saver/files.h"

namespace {

constexpr int16_t DialogWidth = 440;
constexpr int16_t DialogHeight = 156;
constexpr int16_t ListRows = 7;
constexpr int16_t ListRowHeight = 12;
constexpr int16_t ListTop = 26;
// Seven rows of 12 pixels and 2 pixels free above and below them, 88 in all. DrawList starts its
// rows at y + 2 to match, and the buttons follow at 26 + 88 + 6 = 120.
constexpr int16_t ListHeight = ListRows * ListRowHeight + 4;
constexpr int16_t ButtonTop = ListTop + ListHeight + 6;
// The controls' order, which is also the focus order.
constexpr int16_t FieldControl = 0;
// These values index the controls array in RunDialog and are compared with the dialog's result in
// AskPicture, so the numbers and the array must change together.
constexpr int16_t ListControl = 1;
constexpr int16_t OpenControl = 2;
constexpr int16_t CancelControl = 3;

const KeyLabels OpenKeyLabels = {nullptr, nullptr, nullptr, nullptr,  nullptr,
                                 nullptr, nullptr, nullptr, "Cancel", "Open"};

// The list's contents while the dialog is up.
struct PictureListRecord {
  std::string folder;
  std::vector<std::string> names;
  int16_t selected = -1;
  int16_t top = 0;
  int16_t focused = 0;
};
// Shared by the list's functions and AskPicture, which fills it anew before each showing and still
// reads `selected` after the dialog has closed. So one dialog of this kind can be up at a time.
PictureListRecord PictureList;

int16_t Count() {
  // Rows are counted in int16_t, so names beyond 32767 are left out rather than turning the count
  // negative.
  return static_cast<int16_t>(std::min<std::size_t>(PictureList.names.size(), INT16_MAX));
}

// Paints the whole list again each time, which also removes the mark from the name chosen before.
// The return for a missing window comes before GrBegin, so GrBegin and GrEnd stay paired.
void DrawList(const Dialog& d, const DialogControl& c) {
  if (d.window == nullptr) return;
  GrBegin();
  const auto x = static_cast<int16_t>(d.window->clientX + c.x);
  const auto y = static_cast<int16_t>(d.window->clientY + c.y);
  const auto right = static_cast<int16_t>(x + c.width - 1);
  GrFillBox(x, y, right, static_cast<int16_t>(y + c.height - 1), 0);
  GrSetColor(1);
  GrSetRule(RuleReplace);
  GrBox(x, y, right, static_cast<int16_t>(y + c.height - 1), BoxOutline);
  if (Count() == 0) {
    DrawTextFn(static_cast<int16_t>(x + 4), static_cast<int16_t>(y + 2), RuleCell, Font10x11,
               "No pictures (PNG, BMP, PBM) here");
  }
  for (int16_t row = 0; row < ListRows; ++row) {
    const int16_t i = static_cast<int16_t>(PictureList.top + row);
    // A list shorter than seven rows, or scrolled near its end, leaves the remaining rows blank.
    if (i >= Count()) break;
    const auto rowTop = static_cast<int16_t>(y + 2 + row * ListRowHeight);
    DrawTextFn(static_cast<int16_t>(x + 4), static_cast<int16_t>(rowTop + 1), RuleCell, Font10x11,
               PictureList.names[static_cast<std::size_t>(i)]);
    if (i == PictureList.selected) {
      // The chosen name inverted while the list has the focus, underlined
      // while it has not.
      GrSetColor(1);
      GrSetRule(RuleInvert);
      if (PictureList.focused != 0)
        GrBox(static_cast<int16_t>(x + 2), rowTop, static_cast<int16_t>(right - 2),
              static_cast<int16_t>(rowTop + ListRowHeight - 1), BoxSolid);
      else
        GrBox(static_cast<int16_t>(x + 2), static_cast<int16_t>(rowTop + ListRowHeight - 1),
              static_cast<int16_t>(right - 2), static_cast<int16_t>(rowTop + ListRowHeight - 1),
              BoxSolid);
      // Back to replacing, so that what is drawn next does not invert the screen.
      GrSetRule(RuleReplace);
    }
  }
  GrEnd();
}

// The chosen picture's path in the field.
void Choose(Dialog& d, int16_t i) {
  // Needs at least one name: with none, the upper bound would be -1, below the lower one. An index
  // outside the list is brought to its nearest end, so callers may pass one.
  PictureList.selected = std::clamp<int16_t>(i, 0, static_cast<int16_t>(Count() - 1));
  // Scrolls no further than needed to show the chosen row. With top at 0, choosing row 9 sets top
  // to 9 - 7 + 1 = 3, and rows 3 to 9 are shown.
  if (PictureList.selected < PictureList.top) PictureList.top = PictureList.selected;
  if (PictureList.selected >= PictureList.top + ListRows)
    PictureList.top = static_cast<int16_t>(PictureList.selected - ListRows + 1);
  const std::string path =
      PictureList.folder + PictureList.names[static_cast<std::size_t>(PictureList.selected)];
  // A path the field cannot hold whole leaves it empty rather than cut or
  // naming another picture; Enter in the list still opens the chosen one.
  SendControl(d, FieldControl, CtlSet, SetValue, path.size() < PathBufferSize ? path.c_str() : "");
}

int16_t ListProc(uint16_t message, int32_t a, const DlgData&, Dialog& dialog,
                 DialogControl& control) {
  switch (message) {
    case CtlCreate:
      PictureList.focused = 0;
      return 1;
    case CtlDraw:
      DrawList(dialog, control);
      return 1;
    case CtlFocus:
      if (Count() == 0) return 0;  // nothing to choose: the focus passes by
      PictureList.focused = 1;
      // The first focus chooses the first name and so replaces the field's text with its path.
      // Later ones keep the earlier choice and leave the field alone.
      if (PictureList.selected < 0) Choose(dialog, 0);
      DrawList(dialog, control);
      return 1;
    case CtlUnfocus:
      PictureList.focused = 0;
      DrawList(dialog, control);
      return 1;
    case CtlKey: {
      const auto key = static_cast<uint16_t>(a);
      // The keys below may take this past either end; Choose brings it back. In a list of 9 names,
      // Page Down from row 5 asks for 12 and lands on 8.
      int16_t to = PictureList.selected;
      switch (KeyCompareCode(key)) {
        case KeyEnter:
          // The chosen name is not opened here: AskPicture does that when the dialog's result is
          // ListControl.
          return KeyActivate;
        case KeyUp:
          to = static_cast<int16_t>(to - 1);
          break;
        case KeyDown:
          to = static_cast<int16_t>(to + 1);
          break;
        case KeyPageUp:
          to = static_cast<int16_t>(to - ListRows);
          break;
        case KeyPageDown:
          to = static_cast<int16_t>(to + ListRows);
          break;
        case KeyHome:
          to = 0;
          break;
        case KeyEnd:
          to = static_cast<int16_t>(Count() - 1);
          break;
        default:
          // Other keys are reported as unused, with neither the choice nor the screen changed.
          return KeyUnused;
      }
      Choose(dialog, to);
      DrawList(dialog, control);
      return KeyUsed;
    }
    default:
      return 1;
  }
}

// One showing of the dialog: the control that ended it, DlgOk or DlgCancel;
// the field's text in `typed`.
int16_t RunDialog(std::array<char, PathBufferSize + 1>& typed) {
  // A folder the field cannot hold whole starts it empty rather than cut.
  const char* initial =
      PictureList.folder.size() < PathBufferSize ? PictureList.folder.c_str() : "";
  // Points into PictureList.folder or at a literal, so the folder must not change while the dialog
  // is up.
  const EditParams fieldParams{initial, int16_t{PathBufferSize}, Font10x11};
  std::array<DialogControl, 4> controls{};
  controls[FieldControl] = {
      4,      4, DialogWidth - 12, 17, 0, "&Picture: ", &fieldParams, EditProc, sizeof(EditState),
      nullptr};
  controls[ListControl] = {4,       ListTop, DialogWidth - 12, ListHeight, 0,
                           nullptr, {},      ListProc,         0,          nullptr};
  controls[OpenControl] = {140,        ButtonTop,           64,     19, CtlDefault, " &Open ", {},
                           ButtonProc, sizeof(ButtonState), nullptr};
  controls[CancelControl] = {
      228, ButtonTop, 84, 19, CtlCancel, " &Cancel ", {}, ButtonProc, sizeof(ButtonState), nullptr};
  Dialog dialog;
  dialog.width = DialogWidth;
  dialog.height = DialogHeight;
  dialog.initialFocus = FieldControl;
  dialog.count = static_cast<int16_t>(controls.size());
  dialog.controls = controls;
  dialog.proc = StdDialogProc;

  DrawKeyLabels(OpenKeyLabels);
  DialogInit(dialog);
  DialogOpen(dialog, (ScreenWidth - DialogWidth) / 2, (ScreenHeight - DialogHeight) / 2,
             "Open a picture");
  int16_t result = DialogStep(dialog, nullptr);
  // The text is fetched before DialogClose, while the field still exists, and on a cancel too;
  // AskPicture then ignores it.
  DialogGetValue(dialog, FieldControl, 0, std::span<char>(typed));
  DialogClose(dialog);
  return result;
}

}  // namespace

std::string AskPicture(std::string& folder) {
  for (;;) {
    // A new record for each round drops the names and selection of the folder listed before.
    PictureList = PictureListRecord{};
    PictureList.folder = folder;
    PictureList.names = ListPictures(folder);
    std::array<char, PathBufferSize + 1> typed{};
    const int16_t result = RunDialog(typed);
    if (result == CancelControl || result == DlgCancel) return {};
    // Built from the folder and the name instead of the field, which Choose leaves empty when the
    // path is too long for it.
    if (result == ListControl && PictureList.selected >= 0)
      return folder + PictureList.names[static_cast<std::size_t>(PictureList.selected)];
    std::string path = typed.data();
    while (!path.empty() && path.back() == ' ') path.pop_back();
    // Nothing typed is no answer, so the dialog comes up again; cancelling is the way out.
    if (path.empty()) continue;
    if (IsDirectory(path)) {
      // The folder must work as a prefix: "C:\ART" becomes "C:\ART\", so that a name or pattern
      // can follow. "C:" stays as it is.
      if (path.back() != '\\' && path.back() != '/' && path.back() != ':') path += '\\';
      // Written to the caller's string at once, so the new folder is kept even if the next showing
      // is cancelled.
      folder = path;
      continue;
    }
    return path;
  }
}
