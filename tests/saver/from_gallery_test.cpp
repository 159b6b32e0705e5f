// The saver started by the gallery on the demo drive: F8, a demo picture
// chosen from the list, the frame moved, the icon saved under a name; back
// in the gallery the icon is in the first IconPath directory and in the
// grid at once.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/saver_drive.h"

namespace {

using namespace savertest;

std::vector<std::string> Names(const fs::path& directory, const std::string& extension) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory))
    if (entry.path().extension() == extension) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(SaverFromGallery, F8CutsAnIconOutOfADemoPictureThatTheGalleryLists) {
  SaverDrives drives(true);
  ASSERT_TRUE(drives.usesDemo()) << "the build assembles the demo drive with its pictures";
  SaverPicture picture;
  ASSERT_TRUE(LoadPicture(drives.c() / "PICTURES" / "SUNSET.PNG", picture));
  const std::vector<std::string> before = Names(drives.c() / "ICONS", ".ICN");

  // The list holds the folder's pictures in the order of their names;
  // "AAASUN" sorts first in C:\ICONS, so the new icon takes cell 0.
  std::string down;
  std::vector<std::string> all = Names(drives.c() / "PICTURES", ".PNG");
  for (const char* kind : {".BMP", ".PBM"})
    for (const std::string& name : Names(drives.c() / "PICTURES", kind)) all.push_back(name);
  std::sort(all.begin(), all.end());
  const auto index = std::find(all.begin(), all.end(), "SUNSET.PNG") - all.begin();
  ASSERT_LT(index, static_cast<long>(all.size())) << "SUNSET.PNG is a demo picture";
  for (long k = 0; k < index; ++k) down += "DOWN ";
  const e2e::RunResult run = drives.RunGallery(
      drives.Shot("gallery.pbm") + " F8 " + drives.Shot("dialog.pbm") + " TAB " + down +
      drives.Shot("chosen.pbm") + " ENTER " + MoveKeys(300, 150) + drives.Shot("framed.pbm") +
      " ENTER \"aaasun\" ENTER " + drives.Shot("saved.pbm") + " F10 " + drives.Shot("back.pbm") +
      " F5 " + drives.Shot("rescan.pbm") + " F10");
  ASSERT_EQ(run.status, 0) << run.err;

  EXPECT_TRUE(TextShowsAnywhere(drives.Picture("dialog.pbm"), Font10x11, "SUNSET.PNG"));
  EXPECT_TRUE(TextShowsAnywhere(drives.Picture("chosen.pbm"), Font10x11, "SUNSET.PNG", true));
  EXPECT_TRUE(TextShows(drives.Picture("framed.pbm"), 0, 1, Font8x8,
                        " SUNSET.PNG 720x300  at 300,150  Auto", true));
  EXPECT_TRUE(
      TextShows(drives.Picture("saved.pbm"), 0, 1, Font8x8, " Saved C:\\ICONS\\AAASUN.ICN", true));

  const fs::path file = drives.c() / "ICONS" / "AAASUN.ICN";
  ASSERT_TRUE(fs::exists(file));
  EXPECT_EQ(fs::file_size(file), 200u);
  icons::PalmtopImage written{};
  ASSERT_TRUE(ReadIcon(file, written));
  const icons::PalmtopImage expected = CutAt(picture, 300, 150);
  EXPECT_EQ(written, expected);
  std::vector<std::string> after = before;
  after.push_back("AAASUN.ICN");
  std::sort(after.begin(), after.end());
  EXPECT_EQ(Names(drives.c() / "ICONS", ".ICN"), after) << "one icon and no temporary file";

  // Back in the gallery the grid is drawn again from the rescanned list:
  // the new icon shows in cell 0 at once, and after a rescan too.
  EXPECT_EQ(GalleryCellShows(drives.Picture("back.pbm"), 0, expected), "");
  EXPECT_EQ(GalleryCellShows(drives.Picture("rescan.pbm"), 0, expected), "");
}

}  // namespace
