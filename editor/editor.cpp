/*
 * Runs the icon editor from start-up to exit around one global session, Editor, that the commands
 * share. EditorMain starts the kit, lets EditorOpen fill the session and then enters EditorLoop,
 * which draws the screen, reads a key and passes it to EditorDispatch. A menu choice comes back as
 * a key code, so menu and keyboard take the same way through the command table. Picture changes go
 * through the model's EditApply, and saving goes through SaveUnder. The loop ends when
 * EditorDispatch answers EditorEnds, which comes from EditorQuit.
 */
#include "editor/editor.h"

#include <algorithm>
#include <array>
#include <span>
#include <vector>

#include "editor/screen.h"
#include "editor/storage.h"
#include "kit/dialogs/help.h"
#include "kit/dialogs/query.h"
#include "kit/graphics/graphics.h"
#include "kit/graphics/start.h"
#include "kit/keys/keys.h"
#include "kit/menus/menus.h"
#include "kit/windows/windows.h"

// EditorOpen resets this to a fresh session before anything else; the command table's plain
// function pointers take no arguments and reach their state through it.
EditorSession Editor;

namespace {

constexpr int16_t MenuX = 0;
constexpr int16_t MenuY = 10;
// Characters the Save as field shows: the box is made this wide by padding
// the offered name with blanks, which the box takes off again.
constexpr std::size_t NameFieldChars = 44;
// Room to type in; an offered name longer than that gets room for itself and
// as much again to type, so that it is never cut.
constexpr std::size_t NameBufferSize = 80;
constexpr const char* MessageRefusedKept = "Not a palmtop icon: left as it is";

// clang-format off
const MenuItem FileItems[] = {
    {" &Save                F2 ", ItemReturn, uint16_t{KeyF2}},
    {" Save &as...          F3 ", ItemReturn, uint16_t{KeyF3}},
    {" &Quit               F10 ", ItemReturn, uint16_t{KeyF10}},
};
const MenuItem EditItems[] = {
    {" &Undo                F8 ", ItemReturn, uint16_t{KeyF8}},
    {" &Clear               F4 ", ItemReturn, uint16_t{KeyF4}},
    {" &Invert              F5 ", ItemReturn, uint16_t{KeyF5}},
    {" Flip &left-right     F6 ", ItemReturn, uint16_t{KeyF6}},
    {" Flip &top-bottom  Sh-F6 ", ItemReturn, uint16_t{KeyShiftF6}},
};
const MenuItem ShiftItems[] = {
    {" Shift &left    Alt-Left ", ItemReturn, uint16_t{KeyAltLeft}},
    {" Shift &right  Alt-Right ", ItemReturn, uint16_t{KeyAltRight}},
    {" Shift &up        Alt-Up ", ItemReturn, uint16_t{KeyAltUp}},
    {" Shift &down    Alt-Down ", ItemReturn, uint16_t{KeyAltDown}},
    {" &Arrows shift        F7 ", ItemReturn, uint16_t{KeyF7}},
};
const MenuItem MoveItems[] = {
    {" &Fast moves          F9 ", ItemReturn, uint16_t{KeyF9}},
    {" &Left edge         Home ", ItemReturn, uint16_t{KeyHome}},
    {" &Right edge         End ", ItemReturn, uint16_t{KeyEnd}},
    {" &Top edge          PgUp ", ItemReturn, uint16_t{KeyPageUp}},
    {" &Bottom edge       PgDn ", ItemReturn, uint16_t{KeyPageDown}},
};
// clang-format on

constinit Menu FileMenu = MenuOfAll(MenuSideSwitch, FileItems);
constinit Menu EditMenu = MenuOfAll(MenuSideSwitch, EditItems);
constinit Menu ShiftMenu = MenuOfAll(MenuSideSwitch, ShiftItems);
constinit Menu MoveMenu = MenuOfAll(MenuSideSwitch, MoveItems);

// clang-format off
const MenuItem BarItems[] = {
    {"&File",  ItemSubmenu, &FileMenu},
    {"&Edit",  ItemSubmenu, &EditMenu},
    {"&Shift", ItemSubmenu, &ShiftMenu},
    {"&Move",  ItemSubmenu, &MoveMenu},
    {"&Help",  ItemReturn,  uint16_t{KeyF1}},
    {"&Quit",  ItemReturn,  uint16_t{KeyF10}},
};
// clang-format on
constinit Menu MenuBar = MenuOfAll(MenuHorizontal | MenuStretch, BarItems);

// The size is written out: a line too many does not compile, but a line too few leaves a null
// pointer at the end.
const std::array<const char*, 12> HelpLines = {
    "Arrows ......... Move the cursor (F9: 4 pixels a step)",
    "HOME END ....... Left or right edge",
    "PGUP PGDN ...... Top or bottom edge",
    "SPACE .......... Turn the pixel black or white",
    "F2 F3 .......... Save, Save under another name",
    "F4 F5 .......... Clear, Invert the picture",
    "F6 Shift-F6 .... Flip left-right, top-bottom",
    "F7 ............. Arrows shift the picture (again: cursor)",
    "F8 ............. Undo, up to 50 steps",
    "MENU ........... Every command in menus",
    "F10 or ESC ..... Quit; asks first when not saved",
    "",
};

void Notice(const char* title, std::string_view line1, std::string_view line2) {
  // The views need not end in a zero byte, which %s relies on, so both lines are copied into
  // strings that live until the box has closed.
  const std::string first(line1), second(line2);
  QueryBox(title, "%s|%s", {}, " &OK [F10]", first.c_str(), second.c_str());
}

void Apply(PictureOp op) {
  // Going through EditApply rather than ApplyPictureOp is what makes the command undoable.
  EditApply(Editor.edit, op);
}

void Undo() {
  if (EditUndo(Editor.edit) == 0) Editor.status = "Nothing to undo";
}

void Arrow(int16_t dx, int16_t dy) {
  EditorState& edit = Editor.edit;
  // In shift mode one key press is one undo step of one pixel; fastMoves has no effect there, as
  // only MoveCursor looks at it.
  if (!edit.shiftMode) {
    MoveCursor(edit, dx, dy);
    return;
  }
  if (dx < 0) Apply(PictureOp::ShiftLeft);
  if (dx > 0) Apply(PictureOp::ShiftRight);
  if (dy < 0) Apply(PictureOp::ShiftUp);
  if (dy > 0) Apply(PictureOp::ShiftDown);
}

// Writes the picture under `name`; on success it becomes the file name.
// The refused file never becomes the file name, so Save cannot reach it.
int SaveUnder(const std::string& name) {
  // Nothing in the session changes before the write has succeeded, so after a failure the old file
  // name stays and the picture still counts as changed.
  const icons::Check written = WriteIconFile(name, Editor.edit.picture);
  if (!written.ok()) {
    Notice("ERROR", name, written.message);
    return 0;
  }
  // When called from EditorSave, name refers to Editor.fileName itself; the assignment is then to
  // itself and changes nothing.
  Editor.fileName = name;
  EditSaved(Editor.edit);
  Editor.status = "Saved " + name;
  return 1;
}

// The keys that change the picture, the cursor or a mode; the loop goes on
// after each. Quitting is handled before the table.
struct Command {
  // Compared with the code as EditorLoop leaves it: a character key has only its low byte, a key
  // without a character its full code, such as 0x5900 for Shift-F6.
  uint16_t key;
  void (*action)();
};

// clang-format off
const Command Commands[] = {
    {KeyUp,        [] { Arrow(0, -1); }},
    {KeyDown,      [] { Arrow(0, 1); }},
    {KeyLeft,      [] { Arrow(-1, 0); }},
    {KeyRight,     [] { Arrow(1, 0); }},
    {KeyHome,      [] { CursorToColumn(Editor.edit, 0); }},
    {KeyEnd,       [] { CursorToColumn(Editor.edit, icons::PalmtopWidth - 1); }},
    {KeyPageUp,    [] { CursorToRow(Editor.edit, 0); }},
    {KeyPageDown,  [] { CursorToRow(Editor.edit, icons::PalmtopHeight - 1); }},
    {KeySpace,     [] { Apply(PictureOp::TogglePixel); }},
    {KeyF1,        EditorHelp},
    {KeyF2,        [] { EditorSave(); }},
    {KeyF3,        [] { EditorSaveAs(); }},
    {KeyF4,        [] { Apply(PictureOp::Clear); }},
    {KeyF5,        [] { Apply(PictureOp::Invert); }},
    {KeyF6,        [] { Apply(PictureOp::FlipLeftRight); }},
    {KeyShiftF6,   [] { Apply(PictureOp::FlipTopBottom); }},
    {KeyAltLeft,   [] { Apply(PictureOp::ShiftLeft); }},
    {KeyAltRight,  [] { Apply(PictureOp::ShiftRight); }},
    {KeyAltUp,     [] { Apply(PictureOp::ShiftUp); }},
    {KeyAltDown,   [] { Apply(PictureOp::ShiftDown); }},
    {KeyF7,        [] { Editor.edit.shiftMode = !Editor.edit.shiftMode; }},
    {KeyF8,        Undo},
    {KeyF9,        [] { Editor.edit.fastMoves = !Editor.edit.fastMoves; }},
};
// clang-format on

}  // namespace

int EditorDispatch(uint16_t key) {
  // Esc leaves the shift mode first, so that it never quits by surprise.
  if (key == KeyEsc) {
    if (Editor.edit.shiftMode) {
      Editor.edit.shiftMode = 0;
      return EditorGoesOn;
    }
    return EditorQuit();
  }
  if (key == KeyF10) return EditorQuit();
  // A key without an entry does nothing, and the loop goes on. The answers of the save commands
  // are dropped here; only EditorQuit needs them.
  for (const Command& command : Commands)
    if (command.key == key) {
      command.action();
      break;
    }
  return EditorGoesOn;
}

uint16_t EditorMenu() {
  const int16_t result = MenuRun(MenuBar, MenuX, MenuY);
  // Codes from 0x8000 up are negative in the signed result: 0x9B00 (Alt-Left) is -25856. The cast
  // gives back the unsigned value that the command table holds.
  return result == MenuLeft ? 0 : static_cast<uint16_t>(result);
}

int EditorSave() {
  // A new icon has no name yet, so Save turns into Save as, and its answer, 0 on cancel, is passed
  // on to EditorQuit.
  if (Editor.fileName.empty()) return EditorSaveAs();
  return SaveUnder(Editor.fileName);
}

int EditorSaveAs() {
  std::string offered =
      Editor.fileName.empty() ? NewIconDirectory(Editor.programPath) : Editor.fileName;
  // The unpadded name is kept in offered, because its directory part is needed again below.
  std::string padded = offered;
  if (padded.size() < NameFieldChars) padded.resize(NameFieldChars, ' ');
  // The buffer grows once the offered name passes 39 characters: 40 give 2 * 40 + 2 = 82 bytes,
  // while 20 stay at the usual 80.
  std::vector<char> typed(std::max(NameBufferSize, 2 * offered.size() + 2), '\0');
  const int16_t result = QueryBox("Save icon as", "&File name:|%s", typed,
                                  " &Save [F10]| &Cancel [F9]", padded.c_str());
  if (result != 0 && result != DlgOk) return 0;
  // This takes off the padding blanks, and a name typed without a directory lands in the directory
  // that was offered.
  const std::string name = IconFileName(typed.data(), DirectoryPrefix(offered));
  if (name.empty()) return 0;
  // Tested before the question about replacing, so that the user is not asked to confirm a write
  // that is then refused.
  if (!Editor.refusedFile.empty() && SamePath(name, Editor.refusedFile)) {
    Notice("ERROR", name, MessageRefusedKept);
    return 0;
  }
  // Saving under the current name asks nothing; another name that is already taken needs a yes.
  if (!SamePath(name, Editor.fileName) && !PathIsFree(name)) {
    const std::string question = "Replace " + name + " ?";
    if (AskYesNo(question.c_str()) == 0) return 0;
  }
  return SaveUnder(name);
}

int EditorQuit() {
  // An unchanged picture leaves at once, and so does one whose changes were all undone, since
  // EditChanged compares pictures.
  if (!EditChanged(Editor.edit)) return EditorEnds;
  const std::string name = Editor.fileName.empty() ? "the new icon" : Editor.fileName;
  const int16_t answer = QueryBox("Quit", "Save the changes to|%s ?", {},
                                  " &Yes [F3]| &No [F6]| &Cancel [F9]", name.c_str());
  if (answer == 1) return EditorEnds;                       // No: leave without saving
  if (answer != 0 && answer != DlgOk) return EditorGoesOn;  // Cancel, Esc
  // Yes ends the editor only once the picture is written. A cancelled Save as or a failed write
  // answers 0 and returns the user to the picture.
  return EditorSave() ? EditorEnds : EditorGoesOn;
}

void EditorHelp() {
  ShowHelpLines("I c o n   E d i t o r   H e l p", HelpLines, 176);
}

int EditorOpen(int argc, char** argv) {
  Editor = EditorSession{};
  if (argc > 0 && argv[0] != nullptr) Editor.programPath = argv[0];
  // An empty argument counts as none: the session keeps its blank picture and has no file name.
  if (argc < 2 || argv[1] == nullptr || *argv[1] == '\0') return 0;
  const std::string path = argv[1];
  if (PathIsFree(path)) {
    // A name of a file yet to be made: the new icon is saved under it.
    Editor.fileName = path;
    return 0;
  }
  // Read into a local picture, so that a refused file leaves the session's blank icon as it was.
  icons::PalmtopImage picture = icons::BlankPalmtopImage();
  const icons::Check read = ReadIconFile(path, picture);
  if (read.ok()) {
    // EditStart also makes this picture the saved one, so quitting straight away asks nothing.
    EditStart(Editor.edit, picture);
    Editor.fileName = path;
    return 0;
  }
  // The editor's screen behind the notice, with a new icon.
  const ScreenText text{{}, {}};
  DrawEditor(Editor.edit, text);
  DrawEditorTopBar(text);
  const std::string message(read.message);
  const int16_t answer = QueryBox("ERROR", "%s|%s||Start a new icon instead ?", {},
                                  " &Yes [F3]| &No [F6]", path.c_str(), message.c_str());
  // Leaving gives exit status 1, and EditorMain then skips the loop.
  if (answer != 0 && answer != DlgOk) return 1;
  // fileName stays empty here, so the first Save asks for a name, and EditorSaveAs turns this path
  // down.
  Editor.refusedFile = path;
  return 0;
}

void EditorLoop() {
  for (;;) {
    // These are views into the session's strings, which commands may reassign; they are made anew
    // on each pass and not used after the key is read.
    const ScreenText text{Editor.fileName, Editor.status};
    DrawEditor(Editor.edit, text);
    DrawEditorTopBar(text);
    DrawEditorKeys(Editor.edit);
    uint16_t key = ReadKey();
    // A key with a character keeps only that character, without its scan code; a key whose low
    // byte is 0 keeps the whole code.
    if ((key & 0xFF) != 0) key &= 0xFF;
    // Cleared after the key but before the command runs, so a text the command sets is shown by
    // the next drawing and lasts until the following key.
    Editor.status.clear();
    if (key == KeyMenu || key == KeyAltF10) key = EditorMenu();
    if (EditorDispatch(key) == EditorEnds) return;
  }
}

int EditorMain(int argc, char** argv) {
  // The kit must be up before EditorOpen, which may already draw the screen and ask a question.
  if (KitStart(1) == 0) AbortWithMessage("Init failed - CGAGRAPH not loaded ?", 1);
  const int status = EditorOpen(argc, argv);
  if (status == 0) EditorLoop();
  // Reached also when EditorOpen refuses to go on, so that a started kit is stopped on both ways
  // out.
  KitStop(1);
  return status;
}
