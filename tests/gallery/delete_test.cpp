// F4 and Del in the test's own process: the question, the delete, and the
// rescan, for files DOS refuses to delete, files already gone, and the last
// icon of all.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "gallery/commands.h"
#include "gallery_session.h"
#include "kit/keys/keys.h"
#include "palmtop/keyboard.h"

namespace {

namespace fs = std::filesystem;
using gallerytest::Icon;
using gallerytest::IconFile;

// The answer key must be posted before GalleryDelete is called: the question, the delete and the
// rescan all run inside that one call, so the test cannot press a key in between.
class Delete : public gallerytest::GallerySession {
 protected:
  void SetUp() override {
    GallerySession::SetUp();
    session().launcher = 0x3FFFFFFF;
    ASSERT_EQ(KitStart(1), 1);
  }
  // The icon files and MOSAK.CFG have to exist before ScanIcons builds the list, and DrawGrid
  // draws from that list.
  void Gallery(int count) {
    Icons("ICONS", count);
    Config("C:\\ICONS");
    ScanIcons();
    DrawGrid();
  }
  void Answer(uint16_t key) { PostKey(key); }
  fs::path Host(int number) { return drive() / "ICONS" / IconFile(number); }
};

// With I002 gone the later icons move up one cell: I003 to cell 2, I004 to cell 3, and cell 4, the
// last one used before, must be blanked.
TEST_F(Delete, YesDeletesTheIconUnderTheCursorAndRedrawsTheGrid) {
  Gallery(5);
  CursorIndex = 2;
  Answer(KeyF3);
  GalleryDelete();
  EXPECT_FALSE(fs::exists(Host(2)));
  EXPECT_EQ(IconCount, 4);
  const std::string third = Icon(3);
  EXPECT_TRUE(CellShows(2, &third)) << "the grid was drawn again";
  const std::string fourth = Icon(4);
  EXPECT_TRUE(CellShows(3, &fourth));
  EXPECT_TRUE(CellShows(4, nullptr));
}

TEST_F(Delete, EveryOtherAnswerKeepsIt) {
  Gallery(3);
  for (uint16_t key : {KeyF6, KeyF9, uint16_t{0x011B}, uint16_t{0x0F09}}) {
    // Posted keys carry ASCII in their low byte: 0x09 is Tab, which only moves the focus from Yes
    // to No, so Enter (0x0D) has to follow to answer. 0x1B, Esc, answers by itself.
    if (key == 0x0F09) {
      Answer(key);
      Answer(0x1C0D);
    } else {
      Answer(key);
    }
    GalleryDelete();
    EXPECT_TRUE(fs::exists(Host(0))) << std::hex << key;
    EXPECT_EQ(IconCount, 3);
  }
  Answer(KeyF10);
  GalleryDelete();
  EXPECT_FALSE(fs::exists(Host(0))) << "F10 is yes";
}

TEST_F(Delete, AFileDosRefusesStaysListedAndTheGalleryGoesOn) {
  Gallery(3);
  // A POSIX host lets a file without write permission be removed if its folder is writable, so it
  // is the DOS layer that has to refuse here.
  fs::permissions(Host(0),
                  fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  Answer('y');
  GalleryDelete();
  EXPECT_TRUE(fs::exists(Host(0)));
  EXPECT_EQ(IconCount, 3);
  // The list spells the extension in lower case although the file was written as I000.ICN.
  EXPECT_STREQ(IconList[0], "C:\\ICONS\\I000.icn");
}

TEST_F(Delete, AFileAlreadyGoneOrTurnedIntoADirectoryLeavesTheList) {
  Gallery(3);
  // Both changes come after the scan, so the list still names three icons. The rescan then finds
  // only I002, and the cursor has to come back from 1 to 0.
  fs::remove(Host(0));
  fs::remove(Host(1));
  fs::create_directory(Host(1));
  CursorIndex = 1;
  Answer('y');
  GalleryDelete();
  EXPECT_TRUE(fs::is_directory(Host(1)));
  EXPECT_EQ(IconCount, 1);
  EXPECT_EQ(CursorIndex, 0);
  EXPECT_STREQ(IconList[0], "C:\\ICONS\\I002.icn");
}

TEST_F(Delete, TheCursorIsKeptInTheListWhenItsIconWasTheLast) {
  Gallery(3);
  CursorIndex = 2;
  Answer('y');
  GalleryDelete();
  EXPECT_EQ(IconCount, 2);
  EXPECT_EQ(CursorIndex, 1);
}

TEST_F(Delete, DeletingTheLastIconEndsTheProgram) {
  Gallery(1);
  Answer('y');
  // EXPECT_EXIT runs the call in a child process, so the exit does not end the test run.
  EXPECT_EXIT(GalleryDelete(), ::testing::ExitedWithCode(1), "Fatal error: No icons found\n");
}

}  // namespace
