#pragma once
// The grid: 11 columns by 4 rows of icon cells and the cursor's frame.

#include <cstdint>

// Draws the cell of list index `index`: cleared, then its icon from disk when
// the index is in the list. An index outside the view draws nothing.
void DrawCell(int16_t index);
void DrawGrid();
// Inverts the cursor's two-pixel frame; a second call removes it.
void ToggleCursor();
