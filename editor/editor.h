#pragma once
// The icon editor's program: start-up, the key loop and the commands. It
// runs in a palmtop session like the gallery and is started by it (Enter, F3
// with the icon's full path as argument 1; F2 with none).

#include <cstdint>
#include <string>

#include "editor/picture.h"
#include "kit/keys/keys.h"

// Key codes the editor adds to the kit's. Alt with an arrow shifts the
// picture on keyboards that give these codes; the Shift menu gives them on
// any keyboard.
constexpr uint16_t KeyShiftF6 = 0x5900;

// The whole state between two keys.
struct EditorSession {
  EditorState edit;
  std::string programPath;  // argument 0, where the gallery's configuration is looked for
  std::string fileName;     // the file Save writes; empty for a new icon
  // A file refused at start-up: never written, whatever name Save as is given.
  std::string refusedFile;
  std::string status;  // the top bar's text until the next key
};
extern EditorSession Editor;

// What a key did: the loop goes on, or the editor ends.
constexpr int EditorGoesOn = 0;
constexpr int EditorEnds = 1;

// One key of the loop, after the menu (if any) was run.
int EditorDispatch(uint16_t key);
// The menu bar; answers the chosen item's key code, or 0 when left with Esc.
uint16_t EditorMenu();

// The commands. Saving answers 1 when the picture was written.
int EditorSave();
int EditorSaveAs();
// Asks whether to save a changed picture; answers EditorEnds unless the user
// cancelled or the save did not happen.
int EditorQuit();
void EditorHelp();

// Sets up the session from the program's arguments: the icon of argument 1,
// or a new one. A refused icon is noticed and the user chooses between a new
// icon and leaving; answers 0 to go on, else the exit status.
int EditorOpen(int argc, char** argv);
void EditorLoop();
int EditorMain(int argc, char** argv);
