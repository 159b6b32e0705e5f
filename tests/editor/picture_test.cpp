// The editor's model: where each operation sends a pixel, that every
// operation can be taken back, the undo history's depth, the cursor's moves
// and what counts as a change.

#include "editor/picture.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using icons::PalmtopImage;

// Draws one number for each pixel, row by row, and makes about a third of them black. A seed gives
// the same picture every time.
PalmtopImage RandomPicture(unsigned seed) {
  std::mt19937 random(seed);
  PalmtopImage picture = icons::BlankPalmtopImage();
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 44; ++x) icons::SetPalmtopPixel(picture, x, y, random() % 3 == 0);
  return picture;
}

// Lists the pixels row by row, left to right, so two lists can be compared directly.
std::vector<std::pair<int, int>> BlackPixels(const PalmtopImage& picture) {
  std::vector<std::pair<int, int>> black;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 44; ++x)
      if (icons::PalmtopPixel(picture, x, y)) black.emplace_back(x, y);
  return black;
}

// Starts from a single black pixel and compares the whole list afterwards, so a pixel that is
// lost, doubled or left behind fails as well as one sent to the wrong place.
TEST(PictureOpTest, EachOperationSendsAPixelWhereTheUserExpects) {
  struct Case {
    PictureOp op;
    int fromX, fromY, toX, toY;
  };
  // Flips mirror about the last column or row: x 10 goes to 43 - 10 = 33, y 5 to 31 - 5 = 26.
  // Shifts wrap round: column 0 moved left comes in at 43, row 31 moved down at 0.
  const Case cases[] = {
      {PictureOp::FlipLeftRight, 0, 0, 43, 0}, {PictureOp::FlipLeftRight, 10, 5, 33, 5},
      {PictureOp::FlipTopBottom, 0, 0, 0, 31}, {PictureOp::FlipTopBottom, 10, 5, 10, 26},
      {PictureOp::ShiftLeft, 10, 5, 9, 5},     {PictureOp::ShiftLeft, 0, 5, 43, 5},
      {PictureOp::ShiftRight, 10, 5, 11, 5},   {PictureOp::ShiftRight, 43, 5, 0, 5},
      {PictureOp::ShiftUp, 10, 5, 10, 4},      {PictureOp::ShiftUp, 10, 0, 10, 31},
      {PictureOp::ShiftDown, 10, 5, 10, 6},    {PictureOp::ShiftDown, 10, 31, 10, 0},
  };
  for (const Case& c : cases) {
    PalmtopImage picture = icons::BlankPalmtopImage();
    icons::SetPalmtopPixel(picture, c.fromX, c.fromY, true);
    ApplyPictureOp(picture, c.op, 0, 0);
    EXPECT_EQ(BlackPixels(picture), (std::vector<std::pair<int, int>>{{c.toX, c.toY}}))
        << static_cast<int>(c.op) << " from " << c.fromX << ", " << c.fromY;
  }
}

TEST(PictureOpTest, WholePictureOperationsAndTheCursorsPixel) {
  PalmtopImage picture = icons::BlankPalmtopImage();
  ApplyPictureOp(picture, PictureOp::Invert, 0, 0);
  // Only the 44 by 32 pixels are counted here; the spare bits at the end of a row are the next
  // test's concern.
  EXPECT_EQ(BlackPixels(picture).size(), 44u * 32u);
  ApplyPictureOp(picture, PictureOp::TogglePixel, 7, 9);
  EXPECT_FALSE(icons::PalmtopPixel(picture, 7, 9));
  EXPECT_EQ(BlackPixels(picture).size(), 44u * 32u - 1);
  ApplyPictureOp(picture, PictureOp::Clear, 0, 0);
  EXPECT_EQ(picture, icons::BlankPalmtopImage());
}

TEST(PictureOpTest, OperationsUndoEachOtherAndKeepTheFileForm) {
  const PalmtopImage original = RandomPicture(7);
  struct Case {
    PictureOp op, back;
    int times;  // `back` applied this many times restores the picture
  };
  // The first operation counts too: 1 + 43 left shifts make 44, the full width, and 1 + 31 down
  // shifts make the 32 rows.
  const Case cases[] = {
      {PictureOp::FlipLeftRight, PictureOp::FlipLeftRight, 1},
      {PictureOp::FlipTopBottom, PictureOp::FlipTopBottom, 1},
      {PictureOp::Invert, PictureOp::Invert, 1},
      {PictureOp::ShiftLeft, PictureOp::ShiftRight, 1},
      {PictureOp::ShiftUp, PictureOp::ShiftDown, 1},
      {PictureOp::ShiftLeft, PictureOp::ShiftLeft, 43},  // all the way round
      {PictureOp::ShiftDown, PictureOp::ShiftDown, 31},
      {PictureOp::TogglePixel, PictureOp::TogglePixel, 1},
  };
  for (const Case& c : cases) {
    PalmtopImage picture = original;
    // Bits beyond column 43 never survive an operation.
    for (std::size_t row = 0; row < 32; ++row) picture[8 + 6 * row + 5] |= 0x0F;
    ApplyPictureOp(picture, c.op, 12, 30);
    EXPECT_NE(picture, original) << static_cast<int>(c.op);
    for (int k = 0; k < c.times; ++k) ApplyPictureOp(picture, c.back, 12, 30);
    // Compares whole images, spare bits included, so the bits set above must be gone by now.
    EXPECT_EQ(picture, original) << static_cast<int>(c.op);
  }
}

// Makes ten changes more than the history holds, so the ten oldest have to drop out.
TEST(EditorStateTest, UndoTakesBackTheLastFiftyChangesInOrder) {
  EditorState state;
  EditStart(state, icons::BlankPalmtopImage());
  std::vector<PalmtopImage> before;
  for (int k = 0; k < UndoDepth + 10; ++k) {
    // before[k] is the picture just ahead of change k, which is what undoing change k must bring
    // back.
    before.push_back(state.picture);
    state.cursorX = static_cast<int16_t>(k % 44);
    state.cursorY = static_cast<int16_t>(k / 44);
    // Every seventh change is a shift, so undoing in the wrong order would not come out right, as
    // it could with toggles alone.
    EditApply(state, k % 7 == 3 ? PictureOp::ShiftRight : PictureOp::TogglePixel);
  }
  EXPECT_EQ(UndoSteps(state), UndoDepth);
  // Goes from the newest change down to number 10, which makes exactly UndoDepth undos; changes 0
  // to 9 are out of reach.
  for (int k = UndoDepth + 9; k >= 10; --k) {
    ASSERT_EQ(EditUndo(state), 1) << k;
    EXPECT_EQ(state.picture, before[static_cast<std::size_t>(k)]) << k;
  }
  EXPECT_EQ(EditUndo(state), 0);
  EXPECT_EQ(state.picture, before[10]);
  // A new picture starts a new history.
  EditApply(state, PictureOp::Invert);
  // The inversion before this left a step to undo, so a count of 0 shows that EditStart cleared
  // it.
  EditStart(state, RandomPicture(3));
  EXPECT_EQ(UndoSteps(state), 0);
  EXPECT_EQ(EditUndo(state), 0);
}

// The answer comes from comparing pictures and not from counting edits: two toggles of one pixel
// leave nothing to save.
TEST(EditorStateTest, ChangedMeansDifferentFromTheFile) {
  EditorState state;
  EditStart(state, RandomPicture(4));
  EXPECT_FALSE(EditChanged(state));
  EditApply(state, PictureOp::TogglePixel);
  EXPECT_TRUE(EditChanged(state));
  EditApply(state, PictureOp::TogglePixel);
  EXPECT_FALSE(EditChanged(state)) << "back as the file holds it";
  EditApply(state, PictureOp::Invert);
  // Saving makes the present picture the one to compare with but keeps the history, so the undo
  // below steps back behind the save and counts as a change again.
  EditSaved(state);
  EXPECT_FALSE(EditChanged(state));
  EditUndo(state);
  EXPECT_TRUE(EditChanged(state)) << "undone past the save";
}

TEST(EditorStateTest, CursorMovesStopAtTheEdgesAndGoFourAtATimeWhenFast) {
  struct Case {
    int16_t x, y, fast, dx, dy, toX, toY;
  };
  // A fast move that would pass the edge stops on it: from (42, 30) four steps on would be (46,
  // 34), which becomes (43, 31), and from (5, 2) back it is (1, -2), which becomes (1, 0).
  const Case cases[] = {
      {0, 0, 0, -1, -1, 0, 0},   {0, 0, 0, 1, 1, 1, 1},     {43, 31, 0, 1, 1, 43, 31},
      {0, 0, 1, 1, 1, 4, 4},     {42, 30, 1, 1, 1, 43, 31}, {5, 2, 1, -1, -1, 1, 0},
      {40, 28, 1, 1, 1, 43, 31}, {20, 10, 1, 0, -1, 20, 6},
  };
  for (const Case& c : cases) {
    EditorState state;
    state.cursorX = c.x;
    state.cursorY = c.y;
    state.fastMoves = c.fast;
    MoveCursor(state, c.dx, c.dy);
    EXPECT_EQ(state.cursorX, c.toX) << c.x << "," << c.y << " by " << c.dx << "," << c.dy;
    EXPECT_EQ(state.cursorY, c.toY) << c.x << "," << c.y << " by " << c.dx << "," << c.dy;
  }
  EditorState state;
  CursorToColumn(state, 43);
  CursorToRow(state, 31);
  EXPECT_EQ(state.cursorX, 43);
  EXPECT_EQ(state.cursorY, 31);
}

}  // namespace
