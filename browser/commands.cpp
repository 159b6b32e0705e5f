#include "browser/commands.h"

#include <string>

#include "browser/colours.h"
#include "browser/convert.h"
#include "browser/files.h"
#include "browser/frame.h"
#include "browser/help.h"
#include "browser/screen/draw.h"
#include "browser/screen/menu.h"
#include "browser/screen/system.h"
#include "browser/screen/windows.h"
#include "browser/state.h"
#include "platform/bios.h"

namespace looksee {

namespace {

constexpr std::string_view BarTitleText = "&File  &Browse  &Quit  &Help ";
// An item's place in its list, counted from 1, is the number DoCommand matches, so reordering
// items here means changing the cases there.
constexpr DropItemTable MenuItems = {{
    {"Select &file     F2", "Select &dir      F3", "&Convert icon    F8", "&Colours         F9",
     "E&xit           F10"},
    {"&Start     F4", "&Next      F5", "&End       F6"},
    {},
    {"&Help      F1", "&About"},
}};

bool Browsing() {
  return !PathEmpty(BrowseFile);
}

// Key commands of DoCommand: 256 + scan code (not the kit's key codes).
constexpr uint16_t KeyCommand(uint8_t scan) {
  return static_cast<uint16_t>(KeyCommandBase + scan);
}
constexpr uint16_t CmdEsc = KeyCommand(0x01);
constexpr uint16_t CmdEnter = KeyCommand(0x1C);
constexpr uint16_t CmdSpace = KeyCommand(0x39);
constexpr uint16_t CmdF1 = KeyCommand(0x3B);
constexpr uint16_t CmdF2 = KeyCommand(0x3C);
constexpr uint16_t CmdF3 = KeyCommand(0x3D);
constexpr uint16_t CmdF4 = KeyCommand(0x3E);
constexpr uint16_t CmdF5 = KeyCommand(0x3F);
constexpr uint16_t CmdF6 = KeyCommand(0x40);
constexpr uint16_t CmdF8 = KeyCommand(0x42);
constexpr uint16_t CmdF9 = KeyCommand(0x43);
constexpr uint16_t CmdF10 = KeyCommand(0x44);

// Menu codes stay below 256, clear of the key codes, as long as menu and item are each under 16.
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
  // The separator is dropped: C:\LOOKSEE.EXE gives C:, and StartBrowse adds its own backslash.
  std::string_view directory = program.substr(0, slash);
  return directory.size() > DirMaxLength ? drive : directory;
}

}  // namespace

void DoCommand(uint16_t code) {
  switch (code) {
    case Item(FileMenu, 1):
    case CmdF2:
      SelectPath(0);
      break;
    case Item(FileMenu, 2):
    case CmdF3:
      SelectPath(1);
      break;
    case Item(FileMenu, 3):
    case CmdF8:
      if (PalmtopMode == 0) ConvertIcon();
      break;
    case Item(FileMenu, 4):
    case CmdF9:
      ColourOptions(KeyText(Browsing() ? BrowseKeys : MainKeys));
      break;
    case Item(FileMenu, 5):
    case Item(QuitMenu, 1):
    case CmdF10:
      ScrExit(0);
    case Item(BrowseMenu, 1):
    case CmdF4:
      StartBrowse();
      break;
    case Item(BrowseMenu, NextItem):
    case CmdF5:
    case CmdEnter:
    case CmdSpace:
      if (Browsing()) NextBrowse();
      break;
    case Item(BrowseMenu, EndItem):
    case CmdF6:
    case CmdEsc:
      if (Browsing()) EndBrowse();
      break;
    case Item(HelpMenu, 1):
    case CmdF1:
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
  PalmtopCall61(platform::RunStarts);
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
