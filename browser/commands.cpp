#include "browser/commands.h"

#include <string>

#include "browser/colours.h"
#include "browser/convert.h"
#include "browser/files.h"
#include "browser/help.h"
#include "browser/screen/draw.h"
#include "browser/screen/menu.h"
#include "browser/screen/system.h"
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

constexpr std::string_view BarTitleText = "&File  &Browse  &Quit  &Help ";
constexpr DropItemTable MenuItems = {{
    {"Select &file     F2", "Select &dir      F3", "&Convert icon    F8", "&Colours         F9",
     "E&xit           F10"},
    {"&Start     F4", "&Next      F5", "&End       F6"},
    {},
    {"&Help      F1", "&About"},
}};

constexpr std::string_view ConvertLabel = "Convert";
constexpr std::string_view NoConvertLabel = "       ";
static_assert(ConvertLabel.size() == ConvertLabelLength);

void SetConvertLabel(KeyBarText& keys, std::string_view label) {
  label.copy(keys.data() + ConvertLabelAt, ConvertLabelLength);
}

bool Browsing() {
  return !PathEmpty(BrowseFile);
}

// Key codes of DoCommand: 256 + scan code.
constexpr uint16_t Key(uint8_t scan) {
  return static_cast<uint16_t>(KeyCommandBase + scan);
}
constexpr uint16_t KeyEsc = Key(0x01);
constexpr uint16_t KeyEnter = Key(0x1C);
constexpr uint16_t KeySpace = Key(0x39);
constexpr uint16_t KeyF1 = Key(0x3B);
constexpr uint16_t KeyF2 = Key(0x3C);
constexpr uint16_t KeyF3 = Key(0x3D);
constexpr uint16_t KeyF4 = Key(0x3E);
constexpr uint16_t KeyF5 = Key(0x3F);
constexpr uint16_t KeyF6 = Key(0x40);
constexpr uint16_t KeyF8 = Key(0x42);
constexpr uint16_t KeyF9 = Key(0x43);
constexpr uint16_t KeyF10 = Key(0x44);

constexpr uint16_t Item(int menu, int item) {
  return static_cast<uint16_t>(menu * 16 + item);
}

// The program's own directory: argument 0 up to its last separator. A path
// without one gives its drive ("C:") or nothing; a directory too long for the
// path buffers gives its drive as well.
std::string_view ProgramDirectory(std::string_view program) {
  std::string_view drive = program.size() >= 2 && program[1] == ':' ? program.substr(0, 2) : "";
  std::size_t slash = program.find_last_of("\\/");
  if (slash == std::string_view::npos) return drive;
  std::string_view directory = program.substr(0, slash);
  return directory.size() > DirMaxLength ? drive : directory;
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

void DoCommand(uint16_t code) {
  switch (code) {
    case Item(FileMenu, 1):
    case KeyF2:
      SelectPath(0);
      break;
    case Item(FileMenu, 2):
    case KeyF3:
      SelectPath(1);
      break;
    case Item(FileMenu, 3):
    case KeyF8:
      if (PalmtopMode == 0) ConvertIcon();
      break;
    case Item(FileMenu, 4):
    case KeyF9:
      ColourOptions(KeyText(Browsing() ? BrowseKeys : MainKeys));
      break;
    case Item(FileMenu, 5):
    case Item(QuitMenu, 1):
    case KeyF10:
      ScrExit(0);
    case Item(BrowseMenu, 1):
    case KeyF4:
      StartBrowse();
      break;
    case Item(BrowseMenu, NextItem):
    case KeyF5:
    case KeyEnter:
    case KeySpace:
      if (Browsing()) NextBrowse();
      break;
    case Item(BrowseMenu, EndItem):
    case KeyF6:
    case KeyEsc:
      if (Browsing()) EndBrowse();
      break;
    case Item(HelpMenu, 1):
    case KeyF1:
      ShowHelp();
      break;
    case Item(HelpMenu, 2):
      ShowAbout();
      break;
    default:
      break;  // F7 and every other code: nothing, not even a sound
  }
}

// A file as argument 1 is shown once the frame is drawn, and its directory
// is the default one, so that Start browses its neighbours.
namespace {
PathBuffer StartFile{};
}  // namespace

void SetDefaultDirectory(int argc, const char* const* argv) {
  ClearPath(StartFile);
  if (argc > 1 && argv[1] != nullptr && argv[1][0] != '\0') {
    std::string_view argument = argv[1];
    std::string_view directory = WithoutTrailingSeparator(argument);
    if (directory.size() > DirMaxLength) {
      NoticeBox("ERROR", argument, "Directory name too long");
    } else {
      const int kind = PathKind(argument);
      if (kind == 1) {
        SetPath(CurrentDir, directory);  // never with a trailing separator
        return;
      }
      const std::string_view folder = ProgramDirectory(argument);
      if (kind == 0 && !folder.empty() && SetPath(StartFile, argument)) {
        SetPath(CurrentDir, folder);
        return;
      }
    }
  }
  SetPath(CurrentDir, ProgramDirectory(argc > 0 && argv[0] != nullptr ? argv[0] : ""));
}

void DefineMenus() {
  MenuSetContents(BarTitleText, MenuItems);
}

void BrowserStart(int argc, const char* const* argv) {
  CheckPalmtop();
  ScrEnterGraphics();
  PalmtopCall61(0x20);
  DefineMenus();
  DrawTitleLine();
  ShowKeyBar(KeyText(MainKeys));
  ShowAbout();
  EndBrowse();
  SetDefaultDirectory(argc, argv);
  DrawTitleLine();
  if (!PathEmpty(StartFile)) OpenIconFile(StartFile);
}

void BrowserMain(int argc, const char* const* argv) {
  BrowserStart(argc, argv);
  for (;;) DoCommand(MenuGetCommand(MenuCount));
}

}  // namespace looksee
