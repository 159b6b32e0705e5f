#include "saver/saver.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "kit/bars/bars.h"
#include "kit/dialogs/help.h"
#include "kit/dialogs/query.h"
#include "kit/graphics/graphics.h"
#include "kit/graphics/start.h"
#include "kit/keys/keys.h"
#include "kit/windows/windows.h"
#include "saver/files.h"
#include "saver/open.h"

SaverSession Saver;

namespace {

// Characters the name field shows: the box is made this wide by padding the
// offered name with blanks, which the box takes off again.
constexpr std::size_t NameFieldChars = 30;
// Characters of a path a notice or a box line shows; a longer one keeps its
// end, where the file's name is.
constexpr std::size_t ShownPathChars = 52;

const std::array<const char*, 12> HelpLines = {
    "Arrows ......... Move the frame by one pixel",
    "Ctrl-Arrows .... Move the frame by eight pixels",
    "HOME END ....... Eight pixels left or right",
    "PGUP PGDN ...... Eight pixels up or down",
    "Ctrl with these  A screen that way",
    "- + or F7 F8 ... Zoom out to 1:2, 1:4, all; back in",
    "ENTER or F2 .... Save the framed part as an icon",
    "F3 ............. Open another picture",
    "F4 ............. Auto, threshold or dither",
    "F5 F6 .......... Darker, lighter (threshold only)",
    "F10 or ESC ..... Quit",
    "Icons go to the first IconPath of MOSAK.CFG.",
};
// The help window's bottom: below its last line, above the key bar.
constexpr int16_t HelpBottom = 182;
const KeyLabels StartKeyLabels = {nullptr, nullptr, nullptr, nullptr, nullptr,
                                  nullptr, nullptr, nullptr, nullptr, nullptr};

std::string Shown(std::string_view path) {
  if (path.size() <= ShownPathChars) return std::string(path);
  return "..." + std::string(path.substr(path.size() - (ShownPathChars - 3)));
}

void Notice(const char* title, std::string_view line1, std::string_view line2) {
  const std::string first = Shown(line1), second(line2);
  QueryBox(title, "%s|%s", {}, " &OK [F10]", first.c_str(), second.c_str());
}

// The screen while no picture is open: empty, with the program's name.
void DrawEmpty() {
  GrBegin();
  GrFillBox(0, ViewTop, ScreenWidth - 1, ViewTop + ViewHeight - 1, 0);
  DrawKeyLabels(StartKeyLabels);
  GrEnd();
  UpdateTopBar(" Icon Saver", 1);
}

void Move(int32_t dx, int32_t dy) {
  MoveFrame(Saver.picture, dx, dy);
}

void MovePages(int32_t dx, int32_t dy) {
  Move(dx * PageWidth(Saver.view, Saver.picture), dy * PageHeight(Saver.view, Saver.picture));
}

void ZoomBy(int steps) {
  Zoom(Saver.view, Saver.picture, steps);
}

void Remake() {
  MakeOneBit(Saver.picture);
}

void Darken(int steps) {
  if (Saver.picture.rule != RuleThreshold) return;
  MoveThreshold(Saver.picture, steps);
  Remake();
}

struct Command {
  uint16_t key;
  void (*action)();
};

// clang-format off
const Command Commands[] = {
    {KeyLeft,      [] { Move(-1, 0); }},
    {KeyRight,     [] { Move(1, 0); }},
    {KeyUp,        [] { Move(0, -1); }},
    {KeyDown,      [] { Move(0, 1); }},
    {KeyCtrlLeft,  [] { Move(-FastStep, 0); }},
    {KeyCtrlRight, [] { Move(FastStep, 0); }},
    {KeyCtrlUp,    [] { Move(0, -FastStep); }},
    {KeyCtrlDown,  [] { Move(0, FastStep); }},
    {KeyAltLeft,   [] { Move(-FastStep, 0); }},
    {KeyAltRight,  [] { Move(FastStep, 0); }},
    {KeyAltUp,     [] { Move(0, -FastStep); }},
    {KeyAltDown,   [] { Move(0, FastStep); }},
    {KeyHome,      [] { Move(-FastStep, 0); }},
    {KeyEnd,       [] { Move(FastStep, 0); }},
    {KeyPageUp,    [] { Move(0, -FastStep); }},
    {KeyPageDown,  [] { Move(0, FastStep); }},
    {KeyCtrlHome,     [] { MovePages(-1, 0); }},
    {KeyCtrlEnd,      [] { MovePages(1, 0); }},
    {KeyCtrlPageUp,   [] { MovePages(0, -1); }},
    {KeyCtrlPageDown, [] { MovePages(0, 1); }},
    {KeyMinus,        [] { ZoomBy(1); }},
    {KeyF7,           [] { ZoomBy(1); }},
    {KeyPlus,         [] { ZoomBy(-1); }},
    {KeyEquals,       [] { ZoomBy(-1); }},
    {KeyF8,           [] { ZoomBy(-1); }},
    {KeyEnter,     [] { SaverSave(); }},
    {KeyF1,        SaverHelp},
    {KeyF2,        [] { SaverSave(); }},
    {KeyF3,        [] { SaverAskPicture(); }},
    {KeyF4,        [] {
       Saver.picture.rule = NextRule(Saver.picture.rule);
       Remake();
     }},
    {KeyF5,        [] { Darken(1); }},
    {KeyF6,        [] { Darken(-1); }},
};
// clang-format on

}  // namespace

int SaverDispatch(uint16_t key) {
  if (key == KeyEsc || key == KeyF10) return SaverEnds;
  for (const Command& command : Commands)
    if (command.key == key) {
      command.action();
      break;
    }
  return SaverGoesOn;
}

int SaverOpen(const std::string& path) {
  // The open picture's share of the heap is given back while the next one
  // is read, so that any picture that fits alone can be opened; a refused
  // one takes it again for the picture that stays.
  const std::size_t held = Saver.picture.held.bytes().size();
  Saver.picture.held = HeapBlock();
  const icons::Verdict read = ReadPicture(path, Saver.picture);
  if (!read.ok()) {
    if (held > 0) Saver.picture.held = HeapBlock(held);
    std::string message = read.message;
    if (!message.empty())
      message[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(message[0])));
    Notice("ERROR", path, message);
    return 0;
  }
  Saver.pictureName = path;
  // A new picture is shown from its top left, at the zoom the last one had
  // where that zoom suits it.
  Saver.view = SaverView{.zoom = Saver.view.zoom};
  Zoom(Saver.view, Saver.picture, 0);
  const std::string_view folder = DirectoryPrefix(path);
  if (!folder.empty()) Saver.folder = folder;
  return 1;
}

int SaverAskPicture() {
  for (;;) {
    const std::string path = AskPicture(Saver.folder);
    if (path.empty()) return 0;
    if (SaverOpen(path) != 0) return 1;
  }
}

int SaverSave() {
  const std::string directory = NewIconDirectory(Saver.programPath);
  std::string padded = NextFreeName(directory);
  if (padded.size() < NameFieldChars) padded.resize(NameFieldChars, ' ');
  const std::string into = Shown(directory);
  // Room for more than any field on the screen holds, so that a name is
  // never cut on its way here; one longer than DOS takes is refused below.
  std::array<char, 4 * PathBufferSize> typed{};
  const int16_t result = QueryBox("Save icon as", "Into %s|&Name: |%s", typed,
                                  " &Save [F10]| &Cancel [F9]", into.c_str(), padded.c_str());
  if (result != 0 && result != DlgOk) return 0;
  const std::string name = IconFileName(typed.data(), directory);
  if (name.empty()) return 0;
  if (name.size() >= PathBufferSize) {
    Notice("ERROR", name, MessageNameTooLong);
    return 0;
  }
  if (!ValidDosName(name)) {
    Notice("ERROR", name, MessageBadName);
    return 0;
  }
  if (!PathIsFree(name)) {
    const std::string question = "Replace " + Shown(name) + " ?";
    if (AskYesNo(question.c_str()) == 0) return 0;
  }
  const icons::Check written = WriteIcon(name, CutIcon(Saver.picture));
  if (!written.ok()) {
    Notice("ERROR", name, written.message);
    return 0;
  }
  ++Saver.saved;
  Saver.status = "Saved " + Shown(name);
  return 1;
}

void SaverHelp() {
  ShowHelpLines("I c o n   S a v e r   H e l p", HelpLines, HelpBottom);
}

int SaverStart(int argc, char** argv) {
  Saver = SaverSession{};
  Saver.folder = PicturesFolder;
  if (argc > 0 && argv[0] != nullptr) Saver.programPath = argv[0];
  DrawEmpty();
  if (argc >= 2 && argv[1] != nullptr && *argv[1] != '\0' && SaverOpen(argv[1]) != 0) return 1;
  return SaverAskPicture();
}

void SaverLoop() {
  for (;;) {
    FollowFrame(Saver.view, Saver.picture);
    DrawSaver(Saver.view, Saver.picture);
    DrawSaverTopBar(Saver.view, Saver.picture, Saver.pictureName, Saver.status);
    uint16_t key = ReadKey();
    if ((key & 0xFF) != 0) key &= 0xFF;
    Saver.status.clear();
    if (SaverDispatch(key) == SaverEnds) return;
  }
}

int SaverMain(int argc, char** argv) {
  if (KitStart(1) == 0) AbortWithMessage("Init failed - CGAGRAPH not loaded ?", 1);
  if (SaverStart(argc, argv) != 0) SaverLoop();
  KitStop(1);
  return 0;
}
