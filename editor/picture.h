#pragma once
// The editor's model, free of screen and files: the picture, the pixel
// cursor, the undo history and the operations on them. Every change to the
// picture goes through EditApply, which keeps the picture as it was for
// EditUndo.

#include <array>
#include <cstdint>

#include "icons/palmtop_icon.h"

// Steps EditUndo can take back; older ones are forgotten.
constexpr int16_t UndoDepth = 50;
// Pixels a move covers in fast mode: 44 and 32 are multiples of it.
constexpr int16_t FastStep = 4;

// The operations on the picture. Shifts move every pixel by one and bring
// the pixels pushed off one side back in on the other, so that no drawing is
// lost and the opposite shift undoes them.
enum class PictureOp : uint8_t {
  TogglePixel,  // the pixel under the cursor
  Clear,
  Invert,
  FlipLeftRight,
  FlipTopBottom,
  ShiftLeft,
  ShiftRight,
  ShiftUp,
  ShiftDown,
};

// The pictures before the last changes, newest at `top - 1` (cyclic).
struct UndoHistory {
  std::array<icons::PalmtopImage, UndoDepth> pictures{};
  int16_t top = 0;    // where the next one goes
  int16_t count = 0;  // 0 to UndoDepth
};

struct EditorState {
  icons::PalmtopImage picture = icons::BlankPalmtopImage();
  // The picture as the file holds it (blank for a new icon): the picture is
  // changed exactly when it differs from this.
  icons::PalmtopImage saved = icons::BlankPalmtopImage();
  int16_t cursorX = 0;    // 0 to 43
  int16_t cursorY = 0;    // 0 to 31
  int16_t fastMoves = 0;  // 1: arrows move FastStep pixels
  int16_t shiftMode = 0;  // 1: arrows shift the picture instead of moving the cursor
  UndoHistory undo;
};

// The operation on a picture alone; the cursor matters only to TogglePixel.
// The bits beyond column 43 stay clear.
void ApplyPictureOp(icons::PalmtopImage& picture, PictureOp op, int16_t x, int16_t y);

// Remembers the picture for EditUndo, then applies the operation.
void EditApply(EditorState& state, PictureOp op);
// Puts back the picture before the last EditApply; 0 when there is nothing
// left to undo.
int EditUndo(EditorState& state);
int16_t UndoSteps(const EditorState& state);

// Moves the cursor by (dx, dy) steps, FastStep pixels each in fast mode,
// stopping at the edges.
void MoveCursor(EditorState& state, int16_t dx, int16_t dy);
// To an edge: column 0 or 43 (Home, End), row 0 or 31 (PgUp, PgDn).
void CursorToColumn(EditorState& state, int16_t x);
void CursorToRow(EditorState& state, int16_t y);

// A new picture (blank, or read from a file): the history is emptied and the
// picture counts as saved.
void EditStart(EditorState& state, const icons::PalmtopImage& picture);
// After a save: the picture is what the file holds.
void EditSaved(EditorState& state);
bool EditChanged(const EditorState& state);
