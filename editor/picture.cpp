/*
 * Changes the picture and keeps the cursor and the undo history that go with it. EditApply stores
 * the current picture in a ring of UndoDepth copies before ApplyPictureOp alters it, and EditUndo
 * steps back through that ring. Whether there is something to save is found by comparing the
 * picture with the copy that EditStart or EditSaved last set.
 */
#include "editor/picture.h"

#include <algorithm>

namespace {

using icons::PalmtopHeight;
using icons::PalmtopImage;
using icons::PalmtopWidth;

bool Pixel(const PalmtopImage& picture, int x, int y) {
  return icons::PalmtopPixel(picture, x, y);
}

// The picture rebuilt pixel by pixel from `source` through `from`, which
// names the source pixel of each target pixel.
template <typename From>
void Remap(PalmtopImage& picture, From from) {
  // The copy is needed because targets are written while sources are still read; in place, a flip
  // would mirror pixels that were already replaced.
  const PalmtopImage source = picture;
  for (int y = 0; y < PalmtopHeight; ++y)
    for (int x = 0; x < PalmtopWidth; ++x) {
      const auto [sx, sy] = from(x, y);
      icons::SetPalmtopPixel(picture, x, y, Pixel(source, sx, sy));
    }
}

int Wrap(int value, int size) {
  // In C++ the remainder of a negative value is negative: -1 % 44 is -1, and adding 44 and taking
  // the remainder again gives 43.
  return (value % size + size) % size;
}

}  // namespace

void ApplyPictureOp(PalmtopImage& picture, PictureOp op, int16_t x, int16_t y) {
  switch (op) {
    case PictureOp::TogglePixel:
      icons::SetPalmtopPixel(picture, x, y, !Pixel(picture, x, y));
      break;
    case PictureOp::Clear:
      picture = icons::BlankPalmtopImage();
      break;
    case PictureOp::Invert:
      for (int j = 0; j < PalmtopHeight; ++j)
        for (int i = 0; i < PalmtopWidth; ++i)
          icons::SetPalmtopPixel(picture, i, j, !Pixel(picture, i, j));
      break;
    case PictureOp::FlipLeftRight:
      Remap(picture, [](int i, int j) { return std::pair{PalmtopWidth - 1 - i, j}; });
      break;
    case PictureOp::FlipTopBottom:
      Remap(picture, [](int i, int j) { return std::pair{i, PalmtopHeight - 1 - j}; });
      break;
    // The lambda names the source, so moving left reads from the right: column 0 takes column 1,
    // and column 43 takes column 44 wrapped to 0.
    case PictureOp::ShiftLeft:
      Remap(picture, [](int i, int j) { return std::pair{Wrap(i + 1, PalmtopWidth), j}; });
      break;
    case PictureOp::ShiftRight:
      Remap(picture, [](int i, int j) { return std::pair{Wrap(i - 1, PalmtopWidth), j}; });
      break;
    case PictureOp::ShiftUp:
      Remap(picture, [](int i, int j) { return std::pair{i, Wrap(j + 1, PalmtopHeight)}; });
      break;
    case PictureOp::ShiftDown:
      Remap(picture, [](int i, int j) { return std::pair{i, Wrap(j - 1, PalmtopHeight)}; });
      break;
  }
  picture = icons::WritePalmtopIcon(picture);  // header, and the bits beyond the image clear
}

void EditApply(EditorState& state, PictureOp op) {
  UndoHistory& undo = state.undo;
  // With 50 pictures held, top is back on the oldest one, so the 51st operation overwrites slot 0
  // while count stays at 50.
  undo.pictures[static_cast<std::size_t>(undo.top)] = state.picture;
  undo.top = static_cast<int16_t>((undo.top + 1) % UndoDepth);
  undo.count = static_cast<int16_t>(std::min<int>(undo.count + 1, UndoDepth));
  ApplyPictureOp(state.picture, op, state.cursorX, state.cursorY);
}

int EditUndo(EditorState& state) {
  UndoHistory& undo = state.undo;
  if (undo.count == 0) return 0;
  // Adding UndoDepth - 1 steps back without going negative: from 0 to 49. The cursor is not
  // restored, and the next EditApply reuses the slot.
  undo.top = static_cast<int16_t>((undo.top + UndoDepth - 1) % UndoDepth);
  --undo.count;
  state.picture = undo.pictures[static_cast<std::size_t>(undo.top)];
  return 1;
}

int16_t UndoSteps(const EditorState& state) {
  return state.undo.count;
}

void MoveCursor(EditorState& state, int16_t dx, int16_t dy) {
  const int step = state.fastMoves ? FastStep : 1;
  // A fast step is cut short at the edge: from column 40 to the right, 44 becomes 43.
  state.cursorX = static_cast<int16_t>(std::clamp(state.cursorX + dx * step, 0, PalmtopWidth - 1));
  state.cursorY = static_cast<int16_t>(std::clamp(state.cursorY + dy * step, 0, PalmtopHeight - 1));
}

void CursorToColumn(EditorState& state, int16_t x) {
  state.cursorX = static_cast<int16_t>(std::clamp<int>(x, 0, PalmtopWidth - 1));
}

void CursorToRow(EditorState& state, int16_t y) {
  state.cursorY = static_cast<int16_t>(std::clamp<int>(y, 0, PalmtopHeight - 1));
}

void EditStart(EditorState& state, const PalmtopImage& picture) {
  // Brought to the same form that ApplyPictureOp leaves, so that header or spare bits cannot make
  // EditChanged see a difference.
  state.picture = icons::WritePalmtopIcon(picture);
  state.saved = state.picture;
  state.undo = UndoHistory{};
}

void EditSaved(EditorState& state) {
  // The history stays, so undoing past a save is possible and makes the picture count as changed
  // again.
  state.saved = state.picture;
}

bool EditChanged(const EditorState& state) {
  return state.picture != state.saved;
}
