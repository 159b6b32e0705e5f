// The grid drawn from the icon files: which icon lands in which cell, blank
// cells past the list, the cursor frame, and icon files that are not icons.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "gallery/grid.h"
#include "gallery/scan.h"
#include "gallery/state.h"
#include "gallery_session.h"
#include "kit/graphics/graphics.h"
#include "platform/heap.h"

namespace {

using gallerytest::GallerySession;
using gallerytest::Icon;

// The tests write numbered icon files, scan and draw them, then compare the screen with the same
// generator's bytes, so a wrong icon or a shifted cell is seen. They set the gallery's globals
// directly to place view and cursor.
class Grid : public GallerySession {
 protected:
  void SetUp() override {
    GallerySession::SetUp();
    ASSERT_EQ(KitStart(1), 1);
  }
  // The files and the path must be there before the scan, which fills the list that DrawGrid works
  // from.
  void Show(int count) {
    Icons("I", count);
    Config("C:\\I");
    ScanIcons();
    DrawGrid();
  }
};

TEST_F(Grid, EachListedIconIsDrawnInItsCellAndTheRestIsBlank) {
  for (int count : {5, 44, 50}) {
    // Starting from solid ink proves that blank cells are cleared by the drawing and were not
    // merely untouched.
    GrFillBox(0, 0, 639, 199, 1);
    ResetGallery();
    Show(count);
    for (int cell = 0; cell < GridCells; ++cell) {
      const std::string icon = Icon(cell);
      EXPECT_TRUE(CellShows(cell, cell < count ? &icon : nullptr)) << count << " icons";
    }
    EXPECT_EQ(Ink(0, 12, 1, 187), 2 * 176) << "the grid starts at x = 2";
  }
}

TEST_F(Grid, AScrolledViewShowsItsRowsAndBlanksCellsPastTheEnd) {
  Show(50);
  TopIndex = 11;
  DrawGrid();
  // One row of 11 is scrolled off: cell 0 shows icon 11, cell 38 the last icon, 49, and cells 39
  // to 43 are blank.
  for (int cell = 0; cell < GridCells; ++cell) {
    const std::string icon = Icon(11 + cell);
    EXPECT_TRUE(CellShows(cell, 11 + cell < 50 ? &icon : nullptr));
  }
}

TEST_F(Grid, AVanishedFileLeavesItsCellBlank) {
  Show(5);
  std::filesystem::remove(drive() / "I/I002.ICN");
  // Measured after a first full drawing, so a difference can come only from the second one, which
  // meets the missing file.
  const std::size_t heap = platform::HeapInUse();
  DrawGrid();
  EXPECT_TRUE(CellShows(2, nullptr));
  const std::string icon = Icon(3);
  EXPECT_TRUE(CellShows(3, &icon));
  EXPECT_EQ(platform::HeapInUse(), heap) << "an icon stayed in memory";
}

TEST_F(Grid, TheCursorIsATwoPixelFrameThatASecondToggleRemoves) {
  Show(20);
  CursorIndex = 13;
  const palmtop::Framebuffer before = screen().pixels;
  const int ink = Ink(0, 0, 639, 199);
  ToggleCursor();
  const std::string icon = Icon(13);
  const std::string left = Icon(12);
  EXPECT_TRUE(CellShows(13, &icon, true));
  EXPECT_TRUE(CellShows(12, &left));
  // The outer ring of a 58 x 44 cell has 2 * 58 + 2 * 44 - 4 = 200 pixels, the next one 2 * 56 + 2
  // * 42 - 4 = 192.
  EXPECT_EQ(Ink(0, 0, 639, 199), ink + 200 + 192) << "the frame is the cell's two outer rings";
  ToggleCursor();
  EXPECT_TRUE(screen().pixels == before);
}

TEST_F(Grid, CellsOutsideTheViewAreNotDrawn) {
  // With 60 icons, 44 and 50 are listed, so it is the view's end that must stop them, not the
  // list's.
  Show(60);
  const palmtop::Framebuffer before = screen().pixels;
  DrawCell(44);
  DrawCell(-1);
  CursorIndex = 50;
  ToggleCursor();
  EXPECT_TRUE(screen().pixels == before);
}

TEST_F(Grid, IconFilesOfAnySizeOrContentAreDrawnFromTheirBlockOnly) {
  std::string random(5000, '\0');
  uint32_t seed = 99;
  for (char& c : random) {
    seed = seed * 1664525u + 1013904223u;
    c = static_cast<char>(seed >> 24);
  }
  std::string wide = Icon(0);
  wide[4] = static_cast<char>(0x80);  // claims 640 x 200
  wide[5] = 2;
  wide[6] = static_cast<char>(200);
  // 65536 is one more than a 16-bit length can hold.
  const std::string files[] = {"",   "abc",  std::string(65535, '\xFF'), std::string(65536, '\xFF'),
                               wide, random, Icon(1).substr(0, 100)};
  int i = 0;
  for (const std::string& bytes : files) Write("BAD/B" + std::to_string(i++) + ".ICN", bytes);
  Config("C:\\BAD");
  ScanIcons();
  ASSERT_EQ(IconCount, 7);
  const std::size_t heap = platform::HeapInUse();
  DrawGrid();
  for (CursorIndex = 0; CursorIndex < IconCount; ++CursorIndex) DrawCell(CursorIndex);
  EXPECT_EQ(platform::HeapInUse(), heap);
  EXPECT_TRUE(CellShows(0, nullptr)) << "an empty file is no image";
}

}  // namespace
