#pragma once
// The editor's screen: the picture enlarged on a grid with the pixel cursor,
// the picture at actual size, the file and the modes, between the palmtop's
// top bar and function-key bar.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "editor/picture.h"
#include "icons/palmtop_icon.h"
#include "kit/bars/bars.h"

// The enlarged picture: pixel (x, y) is the 4 x 4 block at
// (GridLeft + GridPitch * x + 1, GridTop + GridPitch * y + 1); the grid's
// lines run between the blocks, dotted where they cross, solid round the edge.
constexpr int16_t GridPitch = 5;
constexpr int16_t GridLeft = 14;
constexpr int16_t GridTop = 18;
constexpr int16_t GridWidth = GridPitch * icons::PalmtopWidth + 1;
constexpr int16_t GridHeight = GridPitch * icons::PalmtopHeight + 1;
// The picture at actual size, framed three pixels outside.
constexpr int16_t ActualLeft = 262;
constexpr int16_t ActualTop = 22;
// The text beside it and below it.
constexpr int16_t PanelLeft = 324;
constexpr int16_t InfoLeft = 252;

// The grid as one image in the graphics service's layout, drawn with one
// put-image.
constexpr std::size_t GridRowBytes = (GridWidth + 7) / 8;
using GridImage = std::array<uint8_t, 8 + GridRowBytes * GridHeight>;
// The enlarged picture with the grid and the cursor (its cell's lines solid;
// a black pixel under it shows a white centre).
void BuildGridImage(const EditorState& state, GridImage& image);

// What the screen names besides the picture.
struct ScreenText {
  std::string_view fileName;  // empty for a new icon not yet saved
  std::string_view status;    // the top bar's text for one key, or empty
};

extern const KeyLabels EditorKeyLabels;

// The whole screen but the top bar's clock: picture, panel, bars.
void DrawEditor(const EditorState& state, const ScreenText& text);
// The top bar with the status or the program's title, and the clock.
void DrawEditorTopBar(const ScreenText& text);
// The key labels, F7 and F9 naming what they switch to.
void DrawEditorKeys(const EditorState& state);

// `path` cut in its middle with "..." to at most `room` characters.
std::string ShortPath(std::string_view path, std::size_t room);
