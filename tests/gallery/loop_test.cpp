// The key loop's moves and commands, row scrolling, and the pass itself,
// with keys given to the BIOS buffer of the test's own session.

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "gallery/gallery.h"
#include "gallery/grid.h"
#include "gallery/scan.h"
#include "gallery/state.h"
#include "gallery_session.h"
#include "kit/keys/keys.h"

namespace {

using gallerytest::GallerySession;
using gallerytest::Icon;

class Loop : public GallerySession {
 protected:
  void SetUp() override {
    GallerySession::SetUp();
    ASSERT_EQ(KitStart(1), 1);
  }
  // The icon files and the configuration must be in place before ScanIcons, and the list scanned
  // before DrawGrid has anything to show.
  void Show(int count) {
    Icons("I", count);
    Config("C:\\I");
    ScanIcons();
    DrawGrid();
  }
  // Handles one key without going through GalleryLoop. KeepCursorInView comes second because the
  // view depends on where the key left the cursor.
  void Press(int key) {
    DispatchKey(key);
    KeepCursorInView();
  }
};

struct Moves {
  int count;
  int cursor;
  int top;
  std::vector<int> keys;
  int cursorAfter;
  int topAfter;
};

TEST_F(Loop, ArrowsMoveThroughTheListAndTheViewFollowsByRows) {
  // A row holds 11 icons and the view four rows. With 50 icons, Down from 38 reaches 49 in row 4,
  // so row 1 becomes the top one and TopIndex is 11; Down from 40 would need icon 51, so the
  // cursor stays.
  const Moves table[] = {
      {12, 11, 0, {KeyUp}, 0, 0},
      {12, 11, 0, {KeyDown}, 11, 0},
      {12, 11, 0, {KeyLeft}, 10, 0},
      {12, 10, 0, {KeyRight}, 11, 0},
      {12, 0, 0, {KeyLeft, KeyUp}, 0, 0},
      {12, 11, 0, {KeyRight}, 11, 0},
      {50, 40, 0, {KeyDown}, 40, 0},
      {50, 38, 0, {KeyDown}, 49, 11},
      {50, 43, 0, {KeyRight}, 44, 11},
      {50, 44, 11, {KeyUp}, 33, 11},
      {50, 44, 11, {KeyUp, KeyUp, KeyUp}, 11, 11},
      {50, 44, 11, {KeyUp, KeyUp, KeyUp, KeyUp}, 0, 0},
      {50, 11, 11, {KeyLeft}, 10, 0},
      {100, 0, 0, {KeyDown, KeyDown, KeyDown, KeyDown, KeyDown}, 55, 22},
      {100, 0, 0, {KeyF9, KeyEnter - 1, 'x', -1}, 0, 0},
  };
  int row = 0;
  for (const Moves& m : table) {
    ResetGallery();
    Show(m.count);
    CursorIndex = static_cast<int16_t>(m.cursor);
    TopIndex = static_cast<int16_t>(m.top);
    for (int key : m.keys) Press(key);
    EXPECT_EQ(CursorIndex, m.cursorAfter) << "row " << row;
    EXPECT_EQ(TopIndex, m.topAfter) << "row " << row;
    ++row;
  }
}

TEST_F(Loop, ScrollingRedrawsTheGridForTheNewView) {
  Show(50);
  CursorIndex = 43;
  Press(KeyRight);
  // Right went from 43 to 44, the first icon below the old view, so cell 0 now holds icon 11. From
  // cell 39 on (11 + 39 = 50) the list is over and the cells must be blank.
  for (int cell = 0; cell < GridCells; ++cell) {
    const std::string icon = Icon(11 + cell);
    EXPECT_TRUE(CellShows(cell, 11 + cell < 50 ? &icon : nullptr)) << cell;
  }
}

TEST_F(Loop, RescanBringsAShrunkListsCursorIntoViewAtOnce) {
  Show(100);
  CursorIndex = 99;
  TopIndex = 66;
  for (int i = 10; i < 100; ++i) {
    std::filesystem::remove(drive() / "I" / gallerytest::IconFile(i));
  }
  // The cursor at 99 is past the ten icons left, so it must fall back to the last one, 9, and the
  // view to the first row.
  Press(KeyF5);
  EXPECT_EQ(IconCount, 10);
  EXPECT_EQ(CursorIndex, 9);
  EXPECT_EQ(TopIndex, 0);
  for (int cell = 0; cell < GridCells; ++cell) {
    const std::string icon = Icon(cell);
    EXPECT_TRUE(CellShows(cell, cell < 10 ? &icon : nullptr)) << cell;
  }
}

TEST_F(Loop, RescanPicksUpNewIconsAndRedrawsTheGrid) {
  Show(3);
  Write("I/NEW.ICN", Icon(7));
  Press(KeyF5);
  EXPECT_EQ(IconCount, 4);
  const std::string icon = Icon(7);
  EXPECT_TRUE(CellShows(3, &icon));
}

TEST_F(Loop, APassShowsTheCursorWhileWaitingAndEndsOnTheQuitKeys) {
  for (uint16_t quit : {uint16_t(0x011B), KeyF10, uint16_t(0x1071), uint16_t(0x1051)}) {
    ResetGallery();
    Show(20);
    // Right and Down take the cursor from 0 to 1 to 12. All keys are posted beforehand because
    // GalleryLoop runs in this thread and returns only at the quit key.
    PostKey(KeyRight);
    PostKey(KeyDown);
    PostKey(0x1E61);  // "a" does nothing
    PostKey(quit);
    GalleryLoop();
    EXPECT_EQ(CursorIndex, 12) << std::hex << quit;
    const std::string icon = Icon(12);
    EXPECT_TRUE(CellShows(12, &icon)) << "the frame was left on the screen";
  }
}

}  // namespace
