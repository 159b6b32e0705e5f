/*
 * Presets a window of check boxes from the shared conversion options and stores them back only
 * when the dialog is accepted. A box is added and read back under the same field number. Accepted
 * options then redraw a Windows icon already on view by converting it again.
 */
#include "browser/colours.h"

#include "browser/frame.h"
#include "browser/screen/dialog.h"
#include "browser/screen/windows.h"
#include "browser/show.h"
#include "browser/state.h"

namespace looksee {

namespace {

constexpr int BackgroundField = 17;
constexpr int ReverseField = 18;
constexpr int ColourFieldCount = 18;

// Fields count from 1 and the table from 0: entry 15 is field 16, just below BackgroundField.
int ColourField(std::size_t value) {
  return static_cast<int>(value) + 1;
}

}  // namespace

void ColourOptions(std::string_view restoreKeys) {
  if (ScrWindowOpen(AppSlot, 1, 10, 20, 620, 180, "Select Colour Conversion Options") != 0) return;
  ShowKeyBar(DialogKeys);
  for (std::size_t k = 0; k < ColourCount; ++k) {
    // Four boxes to a column: entry 5 lands at x 170, y 60.
    auto x = static_cast<int16_t>(20 + 150 * (k / 4));
    auto y = static_cast<int16_t>(40 + 20 * (k % 4));
    DlgAddField(ColourField(k), DlgCheckBox, 0, x, y, ColourTable[k].selected != 0 ? 1 : 0,
                ColourTable[k].name);
  }
  DlgAddField(BackgroundField, DlgCheckBox, 0, 90, 120, BlackBackground != 0 ? 1 : 0, "Background");
  DlgAddField(ReverseField, DlgCheckBox, 0, 390, 120, ReverseVideo != 0 ? 1 : 0, "Reverse video");
  int accepted = DlgRun(ColourFieldCount, 200, 140, 350, 140);
  // Runs on accept and cancel alike, before any option changes.
  ShowKeyBar(restoreKeys);
  ScrWindowClose(AppSlot);
  if (accepted == 0) return;

  for (std::size_t k = 0; k < ColourCount; ++k)
    ColourTable[k].selected = static_cast<int16_t>(DlgChecked(ColourField(k)));
  BlackBackground = static_cast<int16_t>(DlgChecked(BackgroundField));
  ReverseVideo = static_cast<int16_t>(DlgChecked(ReverseField));

  if (PathEmpty(CurrentIcon) || PalmtopMode == 1) {
    NoticeBox("", "Colour selections recorded", "");
    return;
  }
  // The Windows icon on view is shown again under the new options.
  PathBuffer path = CurrentIcon;
  PalmtopImage image{};
  if (ConvertWindowsIcon(image, PathText(path)) == 0) ShowIcon(image, path);
}

}  // namespace looksee
