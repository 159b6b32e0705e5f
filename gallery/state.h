#pragma once
// The gallery's state: the globals are the whole state between passes of the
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

extern const KeyLabels GalleryKeyLabels;

// The list freed and every global above back at its program-start value.
void ResetGalleryState();
