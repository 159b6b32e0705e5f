/*
 * Draws the editor's screen from the model and the session's texts, without changing either.
 * DrawEditor has BuildGridImage compose the enlarged picture in memory, puts it on the screen in
 * one piece, and then adds the cursor marks, the actual-size picture and the lines of text. The
 * top bar and the key labels have functions of their own, which the key loop calls after it. Each
 * call redraws its whole part, so old marks and longer old texts have to be cleared or overwritten
 * on the way.
 */
#include "editor/screen.h"

#include <cstdio>

#include "kit/graphics/graphics.h"

namespace {

constexpr int16_t ActualFrame = 3;
constexpr int16_t LineStep = 14;
constexpr std::size_t PanelChars = 30;  // Font10x11 characters right of the picture
constexpr std::size_t InfoChars = 48;   // Font8x8 characters from InfoLeft
constexpr int16_t TickLength = 3;       // the cursor's marks outside the grid
// Font8x8 characters the top bar's left text keeps clear of the clock, in
// its longest form.
constexpr std::size_t TopBarTextChars = ScreenWidth / 8 - ClockTextCapacity;

// Pixels follow an 8-byte header in rows of GridRowBytes, 28 for a width of 221, with the leftmost
// pixel in the top bit. For x = 10, y = 1 that is byte 8 + 28 + 1 = 37 and mask 0x20.
void SetBit(GridImage& image, int x, int y) {
  image[8 + GridRowBytes * static_cast<std::size_t>(y) + static_cast<std::size_t>(x / 8)] |=
      static_cast<uint8_t>(0x80 >> (x % 8));
}

void ClearBit(GridImage& image, int x, int y) {
  image[8 + GridRowBytes * static_cast<std::size_t>(y) + static_cast<std::size_t>(x / 8)] &=
      static_cast<uint8_t>(~(0x80 >> (x % 8)));
}

// Low byte first: the grid's width 221 is stored as DD 00.
void PutWord(GridImage& image, std::size_t at, uint16_t value) {
  image[at] = static_cast<uint8_t>(value & 0xFF);
  image[at + 1] = static_cast<uint8_t>(value >> 8);
}

// A line of text in its cells, padded to `chars` so the line before is gone.
void Line(int16_t x, int16_t y, uint16_t font, std::size_t chars, std::string_view text) {
  // Longer text is cut at chars, so a line cannot run past its cells.
  std::string padded(text.substr(0, chars));
  padded.resize(chars, ' ');
  DrawTextFn(x, y, RuleCell, font, padded);
}

}  // namespace

const KeyLabels EditorKeyLabels = {"Help", "Save",  "Save as", "Clear", "Invert",
                                   "Flip", "Shift", "Undo",    "Fast",  "Quit"};

// The order matters, as later steps draw over earlier ones: border, dots, black pixels, cursor,
// and last the white centre.
void BuildGridImage(const EditorState& state, GridImage& image) {
  image.fill(0);
  PutWord(image, 0, 1);
  PutWord(image, 2, 1);
  PutWord(image, 4, GridWidth);
  PutWord(image, 6, GridHeight);
  for (int x = 0; x < GridWidth; ++x) {
    SetBit(image, x, 0);
    SetBit(image, x, GridHeight - 1);
  }
  for (int y = 0; y < GridHeight; ++y) {
    SetBit(image, 0, y);
    SetBit(image, GridWidth - 1, y);
  }
  for (int y = 0; y < GridHeight; y += GridPitch)
    for (int x = 0; x < GridWidth; x += GridPitch) SetBit(image, x, y);
  // Offsets 1 to 4 fill the block and leave the grid lines free: pixel (2, 1) covers x 11 to 14
  // and y 6 to 9.
  for (int j = 0; j < icons::PalmtopHeight; ++j)
    for (int i = 0; i < icons::PalmtopWidth; ++i)
      if (icons::PalmtopPixel(state.picture, i, j))
        for (int dy = 1; dy < GridPitch; ++dy)
          for (int dx = 1; dx < GridPitch; ++dx)
            SetBit(image, GridPitch * i + dx, GridPitch * j + dy);

  const int cx = GridPitch * state.cursorX;
  const int cy = GridPitch * state.cursorY;
  // Runs to GridPitch inclusive so that the corners close. At column 43, cx is 215 and the right
  // line falls on 220, the last column of the image.
  for (int d = 0; d <= GridPitch; ++d) {
    SetBit(image, cx + d, cy);
    SetBit(image, cx + d, cy + GridPitch);
    SetBit(image, cx, cy + d);
    SetBit(image, cx + GridPitch, cy + d);
  }
  // Clears the middle 2 x 2 of the 4 x 4 block, so the colour of the pixel under the cursor stays
  // visible.
  if (icons::PalmtopPixel(state.picture, state.cursorX, state.cursorY))
    for (int d = 2; d <= 3; ++d)
      for (int e = 2; e <= 3; ++e) ClearBit(image, cx + d, cy + e);
}

std::string ShortPath(std::string_view path, std::size_t room) {
  if (path.size() <= room) return std::string(path);
  if (room <= 3) return std::string(room, '.');
  // The tail gets the odd character. With room for 12, 9 are kept, 4 in front and 5 behind:
  // C:\ICONS\CAT.ICN becomes C:\I...T.ICN.
  const std::size_t kept = room - 3;
  const std::size_t head = kept / 2;
  return std::string(path.substr(0, head)) + "..." +
         std::string(path.substr(path.size() - (kept - head)));
}

void DrawEditor(const EditorState& state, const ScreenText& text) {
  GrBegin();
  // Static storage keeps these 4516 bytes off the stack; BuildGridImage fills the image anew each
  // time, so nothing carries over.
  static GridImage grid;
  BuildGridImage(state, grid);
  GrPutImage(GridLeft, GridTop, RuleReplace, grid);

  // Marks at the grid's left and top edges point at the cursor's row and
  // column.
  GrFillBox(GridLeft - TickLength - 1, GridTop, GridLeft - 2, GridTop + GridHeight - 1, 0);
  // Both strips are cleared over their full length, which removes the mark of the previous cursor
  // position.
  GrFillBox(GridLeft, GridTop - TickLength - 1, GridLeft + GridWidth - 1, GridTop - 2, 0);
  // GridPitch / 2 centres the mark on the cell: row 0 gives 18 + 0 + 2 = 20, and the mark covers
  // 19 to 21.
  const auto markY = static_cast<int16_t>(GridTop + GridPitch * state.cursorY + GridPitch / 2);
  const auto markX = static_cast<int16_t>(GridLeft + GridPitch * state.cursorX + GridPitch / 2);
  GrSetColor(1);
  GrSetRule(RuleReplace);
  GrBox(GridLeft - TickLength - 1, markY - 1, GridLeft - 2, markY + 1, BoxSolid);
  GrBox(markX - 1, GridTop - TickLength - 1, markX + 1, GridTop - 2, BoxSolid);

  // Actual size, framed.
  GrFillBox(ActualLeft - ActualFrame, ActualTop - ActualFrame,
            ActualLeft + icons::PalmtopWidth - 1 + ActualFrame,
            ActualTop + icons::PalmtopHeight - 1 + ActualFrame, 0);
  GrSetColor(1);
  GrSetRule(RuleReplace);
  GrBox(ActualLeft - ActualFrame, ActualTop - ActualFrame,
        ActualLeft + icons::PalmtopWidth - 1 + ActualFrame,
        ActualTop + icons::PalmtopHeight - 1 + ActualFrame, BoxOutline);
  GrPutImage(ActualLeft, ActualTop, RuleReplace, state.picture);

  char line[64];
  std::snprintf(line, sizeof line, "Pixel %d, %d", state.cursorX, state.cursorY);
  Line(PanelLeft, ActualTop - 2, Font10x11, PanelChars, line);
  Line(PanelLeft, ActualTop - 2 + LineStep, Font10x11, PanelChars,
       icons::PalmtopPixel(state.picture, state.cursorX, state.cursorY) ? "Black" : "White");
  const bool changed = EditChanged(state);
  Line(PanelLeft, ActualTop - 2 + 2 * LineStep, Font10x11, PanelChars,
       text.fileName.empty() ? (changed ? "New icon, not saved" : "New icon")
                             : (changed ? "Changed, not saved" : "Saved"));

  // Starts below the frame of the actual-size picture: 22 + 32 + 3 + 10 = 67.
  const int16_t infoTop = ActualTop + icons::PalmtopHeight + ActualFrame + 10;
  Line(InfoLeft, infoTop, Font8x8, InfoChars, "File:");
  Line(InfoLeft, infoTop + 10, Font8x8, InfoChars,
       text.fileName.empty() ? "(none yet: Save asks for a name)"
                             : ShortPath(text.fileName, InfoChars));
  // The wider font gets fewer characters for the same width: 48 * 8 / 10 = 38.
  Line(InfoLeft, infoTop + 26, Font10x11, InfoChars * 8 / 10,
       state.shiftMode ? "Arrows shift the picture" : "Arrows move the cursor");
  Line(InfoLeft, infoTop + 26 + LineStep, Font10x11, InfoChars * 8 / 10,
       state.fastMoves ? "Moves: 4 pixels (fast)" : "Moves: 1 pixel");
  std::snprintf(line, sizeof line, "Undo: %d of %d steps", UndoSteps(state), UndoDepth);
  Line(InfoLeft, infoTop + 26 + 2 * LineStep, Font10x11, InfoChars * 8 / 10, line);
  Line(InfoLeft, infoTop + 26 + 3 * LineStep + 10, Font8x8, InfoChars,
       "SPACE pixel   F6/Shift-F6 flip   MENU commands");
  GrEnd();
}

void DrawEditorTopBar(const ScreenText& text) {
  std::string title;
  // A status takes the place of the title for one key; EditorLoop clears it after that.
  if (!text.status.empty()) {
    title = " " + std::string(text.status);
  } else {
    title = " Icon Editor";
    if (!text.fileName.empty()) {
      // Only the last part of the path is shown; a name without a separator or drive is shown
      // whole.
      const std::size_t cut = text.fileName.find_last_of("\\/:");
      title += " - " + std::string(cut == std::string_view::npos ? text.fileName
                                                                 : text.fileName.substr(cut + 1));
    }
  }
  UpdateTopBar(ShortPath(title, TopBarTextChars), 1);
}

void DrawEditorKeys(const EditorState& state) {
  // Works on a copy, so the shared labels keep their normal words. The index is the key's number
  // less one: 6 is F7 and 8 is F9.
  KeyLabels labels = EditorKeyLabels;
  if (state.shiftMode) labels[6] = "Cursor";
  if (state.fastMoves) labels[8] = "Slow";
  DrawKeyLabels(labels);
}
