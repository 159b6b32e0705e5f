// The saver's save on a drive that crashes and links have been at: among
// 150 temporaries left by killed saves, and onto a symbolic link.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/saver_drive.h"

namespace {

using namespace savertest;

// Searches the subfolders too, so a temporary left in any folder of the drive is counted.
int Temporaries(const fs::path& folder) {
  int count = 0;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.path().extension() == ".$$$") ++count;
  return count;
}

class SaverWholeWritesTest : public ::testing::Test {
 protected:
  // Makes a picture larger than the frame and loads it in process with the default rule and
  // threshold, giving the tests their expected icon. A failed assertion here keeps the test body
  // from running.
  void SetUp() override {
    ASSERT_TRUE(Convert({"-size", "120x90", "gradient:white-black", "-fill", "black", "-draw",
                         "circle 60,40 60,10", "-depth", "8", "-type", "Grayscale",
                         (drives_.c() / "PICTURES" / "ROAD.PNG").string()}));
    ASSERT_TRUE(LoadPicture(drives_.c() / "PICTURES" / "ROAD.PNG", picture_));
  }
  fs::path icons() const { return drives_.c() / "ICONS"; }
  // Saves the frame at the top left under `name`, answering Yes to replacing.
  e2e::RunResult SaveAs(const std::string& name) {
    // The name is typed between two ENTERs. F3 is sent only when a file is to be replaced, and the
    // screenshot is taken before ESC so that it still shows the message.
    return drives_.RunSaver("ENTER \"" + name + "\" ENTER " + (replace_ ? "F3 " : "") +
                                drives_.Shot("saved.pbm") + " ESC",
                            {"C:\\PICTURES\\ROAD.PNG"});
  }

  SaverDrives drives_;
  SaverPicture picture_;
  bool replace_ = false;
};

TEST_F(SaverWholeWritesTest, SaveSucceedsAmongTemporariesOfKilledSavesAndAddsNone) {
  // Takes the names ICNSV000.$$$ to ICNSV149.$$$.
  for (int k = 0; k < 150; ++k) {
    char name[16];
    std::snprintf(name, sizeof name, "ICNSV%03d.$$$", k);
    e2e::WriteFile(icons() / name, "half an icon");
  }
  const e2e::RunResult run = SaveAs("paint");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(
      TextShowsAnywhere(drives_.Picture("saved.pbm"), Font8x8, "Saved C:\\ICONS\\PAINT.ICN", true));
  icons::PalmtopImage saved{};
  ASSERT_TRUE(ReadIcon(icons() / "PAINT.ICN", saved));
  EXPECT_EQ(saved, CutAt(picture_, 0, 0));
  // The save writes through one of the 150 names, which then becomes PAINT.ICN. A count of 150
  // would mean it had used another name.
  EXPECT_EQ(Temporaries(drives_.c()), 149) << "one leftover was taken over, none added";
}

TEST_F(SaverWholeWritesTest, SaveOntoASymbolicLinkReplacesTheFileItPointsTo) {
  fs::create_directories(drives_.c() / "REAL");
  e2e::WriteFile(drives_.c() / "REAL" / "paint.icn", "an older icon");
  // The target is relative to the link's own folder, so it leads from ICONS to REAL on the same
  // drive.
  fs::create_symlink("../REAL/paint.icn", icons() / "PAINT.ICN");
  replace_ = true;
  const e2e::RunResult run = SaveAs("paint");
  ASSERT_EQ(run.status, 0) << run.err;
  // Renaming a new file over the link would leave a plain file here and the old bytes in REAL.
  EXPECT_TRUE(fs::is_symlink(icons() / "PAINT.ICN"));
  icons::PalmtopImage saved{};
  ASSERT_TRUE(ReadIcon(drives_.c() / "REAL" / "paint.icn", saved));
  EXPECT_EQ(saved, CutAt(picture_, 0, 0));
  EXPECT_EQ(Temporaries(drives_.c()), 0);
}

}  // namespace
