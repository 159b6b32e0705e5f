#include "gallery/gallery.h"

#include <cstdio>

#include "gallery/commands.h"
#include "gallery/grid.h"
#include "gallery/launch.h"
#include "gallery/scan.h"
#include "gallery/screens.h"
#include "gallery/state.h"
#include "kit/config/config.h"
#include "kit/graphics/start.h"
#include "kit/keys/keys.h"

int16_t CursorIndex = 0;
int16_t TopIndex = 0;

const KeyLabels GalleryKeyLabels = {"Help",   "New",    "Edit",    "Delete", "Rescan",
                                    "Locate", "Browse", "Icnsver", nullptr,  "Quit"};

namespace {

// An outside tool may have added, changed or removed icons anywhere in the
// list, so every cell is drawn again from the new list: the picture under
// the frame is then always the icon that Enter, F4 and F6 act on. A key
// that started nothing leaves the list and the screen as they were.
void AfterOutsideTool(bool ran) {
  if (!ran) return;
  RescanIcons();
  DrawGrid();
}

void EditIcon() {
  AfterOutsideTool(RunEditor(0));
}

void NewIcon() {
  AfterOutsideTool(RunEditor(1));
}

void Browse() {
  AfterOutsideTool(RunBrowser());
}

void IconSaver() {
  AfterOutsideTool(RunSaver());
}

void Rescan() {
  RescanIcons();
  DrawGrid();
}

void CursorUp() {
  if (CursorIndex - GridColumns >= 0) CursorIndex = static_cast<int16_t>(CursorIndex - GridColumns);
}

void CursorDown() {
  if (CursorIndex + GridColumns < IconCount)
    CursorIndex = static_cast<int16_t>(CursorIndex + GridColumns);
}

void CursorLeft() {
  if (CursorIndex > 0) --CursorIndex;
}

void CursorRight() {
  if (CursorIndex + 1 < IconCount) ++CursorIndex;
}

struct Command {
  int key;
  void (*action)();
};

// clang-format off
constexpr Command Commands[] = {
    {KeyEnter,   EditIcon},         {KeyF3,    EditIcon},
    {KeyF2,      NewIcon},
    {KeyF4,      GalleryDelete},    {KeyDel,   GalleryDelete},
    {KeyF5,      Rescan},
    {KeyF1,      ShowGalleryHelp},
    {KeyShiftF1, ShowGalleryAbout},
    {KeyF6,      ShowLocation},
    {KeyF7,      Browse},
    {KeyF8,      IconSaver},
    {KeyUp,      CursorUp},         {KeyDown,  CursorDown},
    {KeyLeft,    CursorLeft},       {KeyRight, CursorRight},
};
// clang-format on

bool EndsLoop(int key) {
  if (key == KeyEsc || key == KeyF10) return true;
  if (key >= 'a' && key <= 'z') key = key - 'a' + 'A';
  return key == 'Q';
}

}  // namespace

void DispatchKey(int key) {
  for (const Command& command : Commands)
    if (command.key == key) {
      command.action();
      return;
    }
}

int KeepCursorInView() {
  // The whole way at once: after a rescan shrank the list the cursor may lie
  // several rows above the view.
  int top = TopIndex;
  while (CursorIndex >= top + GridCells) top += GridColumns;
  while (CursorIndex < top && top > 0) top -= GridColumns;
  if (top == TopIndex) return 0;
  TopIndex = static_cast<int16_t>(top);
  DrawGrid();
  return 1;
}

void DrawLoopScreen() {
  char status[64];
  std::snprintf(status, sizeof status, " Viewing %d of %d (%d max)", CursorIndex + 1, IconCount,
                MaxIcons);
  UpdateTopBar(status, 1);
  ToggleCursor();
  DrawKeyLabels(GalleryKeyLabels);
}

void GalleryLoop() {
  for (;;) {
    DrawLoopScreen();
    int key = ReadKey();
    if ((key & 0xFF) != 0) key &= 0xFF;
    ToggleCursor();
    if (key == KeyMenu || key == KeyAltF10) key = GalleryMenu();
    DispatchKey(key);
    KeepCursorInView();
    if (EndsLoop(key)) return;
  }
}

int GalleryMain(int argc, char** argv) {
  if (argc > 0 && argv[0] != nullptr) LoadConfig(argv[0]);
  if (KitStart(1) == 0) AbortWithMessage("Init failed - CGAGRAPH not loaded ?", 1);
  MaxIcons = ConfiguredIconLimit();
  ScanIcons();
  DrawGrid();
  GalleryLoop();
  KitStop(1);
  return 0;
}
