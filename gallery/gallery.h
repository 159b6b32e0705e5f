#pragma once
// The gallery's state and its own procedures: the directory scan, the grid
// and the key loop. The globals are the whole state between passes of the
// loop; the screen is the only other record of what is shown.

#include <array>
#include <cstdint>

#include "kit/bars/bars.h"

constexpr int16_t IconSlots = 256;
constexpr int16_t GridColumns = 11;
constexpr int16_t GridRows = 4;
constexpr int16_t GridCells = GridColumns * GridRows;
constexpr int16_t CellWidth = 58;
constexpr int16_t CellHeight = 44;
constexpr int16_t GridLeft = 2;
constexpr int16_t GridTop = 12;
// The icon's top left within its cell.
constexpr int16_t IconInsetX = 7;
constexpr int16_t IconInsetY = 6;

// Full paths of the icon files, each a KitStrDup block owned by the list;
// only the first IconCount slots are valid. A rescan frees them all, so a
// path must not be kept across one.
extern std::array<char*, IconSlots> IconList;
extern int16_t IconCount;
// 0 <= CursorIndex < IconCount while the loop runs.
extern int16_t CursorIndex;
// Index shown in the top-left cell; a multiple of 11.
extern int16_t TopIndex;
// The scan's limit, from MAXCONS, at most IconSlots.
extern int16_t MaxIcons;
// MAXCONS as the scan's limit: the whole number, so that 65736 is 256 and
// not 200; a larger one is IconSlots, one below 1 lists nothing.
int16_t ConfiguredIconLimit();

extern const KeyLabels GalleryKeyLabels;

// The list freed and every global above back at its program-start value.
void ResetGalleryState();

// Rebuilds IconList from IconPath; returns only when it found an icon,
// otherwise ends the program.
void ScanIcons();
// ScanIcons, then the cursor clamped into the list; the loop then brings
// the view to it.
void RescanIcons();

// Draws the cell of list index `index`: cleared, then its icon from disk when
// the index is in the list. An index outside the view draws nothing.
void DrawCell(int16_t index);
void DrawGrid();
// Inverts the cursor's two-pixel frame; a second call removes it.
void ToggleCursor();

// Moves TopIndex a row towards the cursor when it left the view, redrawing
// the grid; answers 1 when the view moved.
int KeepCursorInView();
// Acts on one key of the loop (after the menu, if any, was run).
void DispatchKey(int key);
// The drawing that opens each pass of the loop: the top bar with the status
// text and the clock, the cursor frame, the function-key labels.
void DrawLoopScreen();
void GalleryLoop();
int GalleryMain(int argc, char** argv);
