// The editor started by the gallery on the demo drive: F2 makes a new icon
// that the gallery lists and shows when it comes back, every cell drawn from
// the new list; Enter edits the icon under the cursor and its cell shows the
// change.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <string>
#include <vector>

#include "editor/picture.h"
#include "support/editor_drive.h"

namespace {

using namespace editortest;

constexpr uint16_t Font8x8 = 0x0808;
constexpr uint16_t Font16x12 = 0x100C;

// The directories of the gallery's IconPath on drive C:, as host folders.
std::vector<fs::path> IconDirectories(const Drives& drives) {
  std::ifstream config(drives.c() / "BIN" / "MOSAK.CFG");
  std::vector<fs::path> directories;
  for (std::string line; std::getline(config, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("IconPath=", 0) != 0) continue;
    std::string value = line.substr(9);
    for (std::size_t start = 0; start <= value.size();) {
      const std::size_t end = std::min(value.find(';', start), value.size());
      std::string dir = value.substr(start, end - start);  // "C:\ICONS\TOOLS"
      for (char& ch : dir)
        if (ch == '\\') ch = '/';
      directories.push_back(drives.c() / dir.substr(3));
      start = end + 1;
    }
  }
  return directories;
}

int IconCount(const Drives& drives) {
  int count = 0;
  for (const fs::path& directory : IconDirectories(drives))
    if (fs::exists(directory))
      for (const auto& entry : fs::directory_iterator(directory))
        if (entry.path().extension() == ".ICN") ++count;
  return count;
}

// The icon files of C:\ICONS in the gallery's order (by capitals).
std::vector<std::string> IconNames(const Drives& drives) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(drives.c() / "ICONS"))
    if (entry.path().extension() == ".ICN") names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The gallery lists FOO.ICN as Foo.icn.
std::string GalleryName(std::string name) {
  for (std::size_t i = 1; i < name.size(); ++i)
    name[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[i])));
  return name;
}

std::string Status(int cursor, int count) {
  return " Viewing " + std::to_string(cursor) + " of " + std::to_string(count) + " (200 max)";
}

class FromGalleryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!drives_.usesDemo()) {
      // A small drive in the demo's shape when the demo drive is not built.
      for (const char* name : {"CALC.ICN", "DOG.ICN", "SUN.ICN"})
        e2e::WriteFile(drives_.c() / "ICONS" / name,
                       Bytes(RandomPicture(static_cast<unsigned char>(name[0]))));
    }
  }
  Drives drives_{true};
};

TEST_F(FromGalleryTest, NewIconIsDrawnSavedInTheIconDirectoryAndListedOnReturn) {
  const int before = IconCount(drives_);
  // "AAAA" sorts first in C:\ICONS, the first directory: the new icon takes
  // cell 0, under the cursor.
  const e2e::RunResult run = drives_.RunGallery(
      "F2 " + drives_.Shot("editor.pbm") + " SPACE RIGHT SPACE DOWN SPACE F3 " +
      drives_.Shot("save-as.pbm") + " \"aaaa\" ENTER " + drives_.Shot("saved.pbm") + " F10 " +
      drives_.Shot("back.pbm") + " F5 " + drives_.Shot("rescan.pbm") + " F10");
  ASSERT_EQ(run.status, 0) << run.err;

  EXPECT_EQ(EditorShows(drives_.Picture("editor.pbm"), icons::BlankPalmtopImage(), 0, 0), "");
  EXPECT_TRUE(TextShowsAnywhere(drives_.Picture("save-as.pbm"), 0x0A0B, "C:\\ICONS\\", true));
  EXPECT_TRUE(
      TextShows(drives_.Picture("saved.pbm"), 0, 1, Font8x8, " Saved C:\\ICONS\\AAAA.ICN", true));

  icons::PalmtopImage drawn = icons::BlankPalmtopImage();
  for (const auto& [x, y] : {std::pair{0, 0}, {1, 0}, {1, 1}})
    icons::SetPalmtopPixel(drawn, x, y, true);
  icons::PalmtopImage written{};
  ASSERT_TRUE(ReadIcon(drives_.c() / "ICONS" / "AAAA.ICN", written));
  EXPECT_EQ(written, drawn);

  const e2e::Picture back = drives_.Picture("back.pbm");
  EXPECT_TRUE(TextShows(back, 0, 1, Font8x8, Status(1, before + 1), true));
  EXPECT_EQ(GalleryCellShows(back, 0, drawn), "");
  EXPECT_EQ(GalleryCellShows(drives_.Picture("rescan.pbm"), 0, drawn), "");
}

TEST_F(FromGalleryTest, AnIconAddedBeforeTheCursorRedrawsEveryCellAndF6AndF4FollowTheFrame) {
  const std::vector<std::string> names = IconNames(drives_);
  ASSERT_GE(names.size(), 2u);
  icons::PalmtopImage first{}, second{};
  ASSERT_TRUE(ReadIcon(drives_.c() / "ICONS" / names[0], first));
  ASSERT_TRUE(ReadIcon(drives_.c() / "ICONS" / names[1], second));
  const int count = IconCount(drives_);

  // On the third icon, a new icon "AAA" that sorts first shifts every icon
  // of C:\ICONS one cell on; the cursor keeps its index.
  const e2e::RunResult run = drives_.RunGallery(
      "RIGHT RIGHT F2 SPACE F3 \"aaa\" ENTER F10 " + drives_.Shot("back.pbm") + " LEFT F6 " +
      drives_.Shot("locate.pbm") + " ESC F4 ENTER " + drives_.Shot("deleted.pbm") + " F10");
  ASSERT_EQ(run.status, 0) << run.err;

  icons::PalmtopImage drawn = icons::BlankPalmtopImage();
  icons::SetPalmtopPixel(drawn, 0, 0, true);
  const e2e::Picture back = drives_.Picture("back.pbm");
  EXPECT_TRUE(TextShows(back, 0, 1, Font8x8, Status(3, count + 1), true));
  EXPECT_EQ(GalleryCellShows(back, 0, drawn), "");
  EXPECT_EQ(GalleryCellShows(back, 1, first), "") << "every cell drawn again from the new list";
  EXPECT_EQ(GalleryCellShows(back, 2, second), "") << "the icon under the frame";

  // F6 on cell 1 names the icon its picture shows, and F4 deletes that one.
  EXPECT_TRUE(TextShowsAnywhere(drives_.Picture("locate.pbm"), Font16x12,
                                "C:\\ICONS\\" + GalleryName(names[0])));
  EXPECT_FALSE(fs::exists(drives_.c() / "ICONS" / names[0]));
  EXPECT_TRUE(fs::exists(drives_.c() / "ICONS" / names[1]));
  EXPECT_TRUE(fs::exists(drives_.c() / "ICONS" / "AAA.ICN"));
  const e2e::Picture deleted = drives_.Picture("deleted.pbm");
  EXPECT_EQ(GalleryCellShows(deleted, 0, drawn), "");
  EXPECT_EQ(GalleryCellShows(deleted, 1, second), "");
  EXPECT_TRUE(TextShows(deleted, 0, 1, Font8x8, Status(2, count), true));
}

TEST_F(FromGalleryTest, EnterEditsTheIconUnderTheCursorAndItsCellShowsTheChange) {
  // The second icon of C:\ICONS in the gallery's order (by capitals).
  const std::vector<std::string> names = IconNames(drives_);
  ASSERT_GE(names.size(), 2u);
  const fs::path file = drives_.c() / "ICONS" / names[1];
  icons::PalmtopImage original{};
  ASSERT_TRUE(ReadIcon(file, original));
  const int count = IconCount(drives_);

  const e2e::RunResult run =
      drives_.RunGallery("RIGHT ENTER " + drives_.Shot("editor.pbm") + " F5 SPACE F2 F10 " +
                         drives_.Shot("back.pbm") + " F10");
  ASSERT_EQ(run.status, 0) << run.err;

  EXPECT_EQ(EditorShows(drives_.Picture("editor.pbm"), original, 0, 0), "");
  // The gallery hands the editor the path it lists.
  EXPECT_TRUE(TextShows(drives_.Picture("editor.pbm"), 0, 1, Font8x8,
                        " Icon Editor - " + GalleryName(names[1]), true));
  icons::PalmtopImage changed = original;
  ApplyPictureOp(changed, PictureOp::Invert, 0, 0);
  ApplyPictureOp(changed, PictureOp::TogglePixel, 0, 0);
  icons::PalmtopImage written{};
  ASSERT_TRUE(ReadIcon(file, written));
  EXPECT_EQ(written, changed);
  const e2e::Picture back = drives_.Picture("back.pbm");
  EXPECT_EQ(GalleryCellShows(back, 1, changed), "");
  EXPECT_TRUE(TextShows(back, 0, 1, Font8x8, Status(2, count), true));
}

}  // namespace
