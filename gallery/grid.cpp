/*
 * Paints the visible window of the icon list, which starts at TopIndex, and the frame around the
 * cursor's cell. Both kinds of drawing get their position from one index-to-cell mapping, so an
 * index out of view draws nothing. Icon files are read afresh for each cell drawn.
 */
#include "gallery/grid.h"

#include <string_view>

#include "gallery/state.h"
#include "kit/graphics/graphics.h"
#include "kit/graphics/memory.h"

namespace {

struct Cell {
  int16_t left;
  int16_t top;
};

// The cell showing list index `index`, or false when the index is not in view.
bool CellOf(int16_t index, Cell& cell) {
  // With TopIndex 10, index 9 gives -1 and is refused; index 10 + GridColumns gives the first cell
  // of the second row.
  const int offset = index - TopIndex;
  if (offset < 0 || offset >= GridCells) return false;
  cell.left = static_cast<int16_t>(GridLeft + CellWidth * (offset % GridColumns));
  cell.top = static_cast<int16_t>(GridTop + CellHeight * (offset / GridColumns));
  return true;
}

constexpr int16_t CaptionOffsetY = 39;

// The caption band below the icon gets a single blank: a visible name would
// run into the cell below and be cut by its redraws.
void DrawCaption(const Cell& cell, std::string_view path) {
  // Without a backslash, npos + 1 wraps to 0 and the whole path is the name.
  const std::string_view name = path.substr(path.rfind('\\') + 1);
  const int width = TextWidthFn(Font8x8, name);
  const auto x = static_cast<int16_t>(cell.left + (CellWidth - width) / 2);
  DrawTextFn(x, static_cast<int16_t>(cell.top + CaptionOffsetY), RuleReplace, Font8x8, " ");
}

}  // namespace

void DrawCell(int16_t index) {
  Cell cell;
  if (!CellOf(index, cell)) return;
  GrSetColor(0);
  GrSetRule(RuleReplace);
  GrBox(cell.left, cell.top, static_cast<int16_t>(cell.left + CellWidth - 1),
        static_cast<int16_t>(cell.top + CellHeight - 1), BoxSolid);
  // Checked only after the cell was cleared, so that cells past the list's end lose their old
  // icon.
  if (index < 0 || index >= IconCount) return;
  const char* path = IconList[static_cast<std::size_t>(index)];
  const std::span<uint8_t> icon = LoadWholeFile(path);
  if (icon.empty()) return;
  GrPutImage(static_cast<int16_t>(cell.left + IconInsetX),
             static_cast<int16_t>(cell.top + IconInsetY), RuleReplace, icon);
  KitFree(icon.data());
  DrawCaption(cell, path);
}

void DrawGrid() {
  for (int16_t i = 0; i < GridCells; ++i) DrawCell(static_cast<int16_t>(TopIndex + i));
}

void ToggleCursor() {
  Cell cell;
  if (!CellOf(CursorIndex, cell)) return;
  // Inverting twice restores the pixels, so calls come in pairs with CursorIndex and TopIndex
  // unchanged between them; the loop therefore removes the frame before it acts on a key.
  GrSetColor(1);
  GrSetRule(RuleInvert);
  const auto right = static_cast<int16_t>(cell.left + CellWidth - 1);
  const auto bottom = static_cast<int16_t>(cell.top + CellHeight - 1);
  GrBox(cell.left, cell.top, right, bottom, BoxOutline);
  GrBox(static_cast<int16_t>(cell.left + 1), static_cast<int16_t>(cell.top + 1),
        static_cast<int16_t>(right - 1), static_cast<int16_t>(bottom - 1), BoxOutline);
}
