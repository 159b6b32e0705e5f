#include "browser/frame.h"

#include <string>

#include "browser/screen/draw.h"
#include "browser/screen/menu.h"
#include "browser/screen/windows.h"
#include "browser/state.h"

namespace looksee {

namespace {

constexpr std::string_view TitleField = " LOOKSEE  MOSAK project 2026   ";
static_assert(TitleField.size() == 31);
constexpr std::size_t TitleLineLength = 81;
constexpr std::size_t TitleDirLength = 50;

// What fits on a notice line between x 180 and the window's inner frame.
constexpr std::size_t NoticeLineLength = 36;
// A longer line (a deep path) keeps its start and its end, where the file's
// name stands, around "...".
constexpr std::size_t NoticeLineHead = 12;
constexpr std::string_view NoticeEllipsis = "...";

std::string NoticeLine(std::string_view text) {
  if (text.size() <= NoticeLineLength) return std::string(text);
  const std::size_t tail = NoticeLineLength - NoticeLineHead - NoticeEllipsis.size();
  return std::string(text.substr(0, NoticeLineHead)) + std::string(NoticeEllipsis) +
         std::string(text.substr(text.size() - tail));
}

constexpr std::string_view ConvertLabel = "Convert";
constexpr std::string_view NoConvertLabel = "       ";
static_assert(ConvertLabel.size() == ConvertLabelLength);

void SetConvertLabel(KeyBarText& keys, std::string_view label) {
  label.copy(keys.data() + ConvertLabelAt, ConvertLabelLength);
}

}  // namespace

void NoticeBox(std::string_view title, std::string_view line1, std::string_view line2) {
  // No window, no notice: drawing without a saved background could not be undone.
  if (ScrWindowOpen(AppSlot, 1, 100, 50, 550, 150, title) != 0) return;
  ScrSelectFont(Font10x11);
  ScrWriteText(180, 80, NoticeLine(line1));
  ScrWriteText(180, 100, NoticeLine(line2));
  ScrWriteText(180, 120, "Press any key to continue.");
  ScrGetKey();
  ScrWindowClose(AppSlot);
}

void DrawTitleLine() {
  std::string line(TitleField);
  line += PathText(CurrentDir).substr(0, TitleDirLength);
  line.resize(TitleLineLength, ' ');
  ScrTitleBar(line);
}

void ShowKeyBar(std::string_view keys) {
  std::string_view label = PalmtopMode == 1 ? NoConvertLabel : ConvertLabel;
  SetConvertLabel(MainKeys, label);
  SetConvertLabel(BrowseKeys, label);
  MenuSetGrey(FileMenu, ConvertItem, PalmtopMode == 1 ? 1 : 0);
  ScrKeyBar(keys);
}

}  // namespace looksee
