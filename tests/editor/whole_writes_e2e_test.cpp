// The editor's save on a drive that crashes and links have been at: among
// 150 temporaries left by killed saves, onto a symbolic link, and onto a FIFO
// named like an icon.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "editor/picture.h"
#include "support/editor_drive.h"

namespace {

using namespace editortest;

constexpr uint16_t Font10x11 = 0x0A0B;

int Temporaries(const fs::path& folder) {
  int count = 0;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.path().extension() == ".$$$") ++count;
  return count;
}

class WholeWritesTest : public ::testing::Test {
 protected:
  void SetUp() override { picture_ = RandomPicture(9); }
  fs::path icons() const { return drives_.c() / "ICONS"; }
  // Toggles the first pixel, saves and quits.
  e2e::RunResult ToggleAndSave(const std::string& path) {
    return drives_.RunEditor("SPACE F2 " + drives_.Shot("saved.pbm") + " F10", {path});
  }
  icons::PalmtopImage Toggled() const {
    icons::PalmtopImage expected = picture_;
    ApplyPictureOp(expected, PictureOp::TogglePixel, 0, 0);
    return expected;
  }

  Drives drives_;
  icons::PalmtopImage picture_;
};

TEST_F(WholeWritesTest, SaveSucceedsAmongTemporariesOfKilledSavesAndAddsNone) {
  e2e::WriteFile(icons() / "PAINT.ICN", Bytes(picture_));
  for (int k = 0; k < 150; ++k) {
    char name[16];
    std::snprintf(name, sizeof name, "ICNED%03d.$$$", k);
    e2e::WriteFile(icons() / name, "half an icon");
  }
  const e2e::RunResult run = ToggleAndSave("C:\\ICONS\\PAINT.ICN");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(TextShowsAnywhere(drives_.Picture("saved.pbm"), Font10x11, "Saved"));
  icons::PalmtopImage saved{};
  ASSERT_TRUE(ReadIcon(icons() / "PAINT.ICN", saved));
  EXPECT_EQ(saved, Toggled());
  EXPECT_EQ(Temporaries(drives_.c()), 149) << "one leftover was taken over, none added";
}

TEST_F(WholeWritesTest, SaveOntoASymbolicLinkReplacesTheFileItPointsTo) {
  fs::create_directories(drives_.c() / "REAL");
  e2e::WriteFile(drives_.c() / "REAL" / "paint.icn", Bytes(picture_));
  fs::create_symlink("../REAL/paint.icn", icons() / "PAINT.ICN");
  const e2e::RunResult run = ToggleAndSave("C:\\ICONS\\PAINT.ICN");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(fs::is_symlink(icons() / "PAINT.ICN"));
  icons::PalmtopImage saved{};
  ASSERT_TRUE(ReadIcon(drives_.c() / "REAL" / "paint.icn", saved));
  EXPECT_EQ(saved, Toggled());
  EXPECT_EQ(Temporaries(drives_.c()), 0);
}

// A FIFO is nothing DOS sees: the editor takes the name for a new icon, does
// not wait on it, and refuses to put the icon in its place.
TEST_F(WholeWritesTest, AFifoNamedLikeTheIconIsNeitherReadNorReplaced) {
  ASSERT_EQ(mkfifo((icons() / "FIFO.ICN").c_str(), 0644), 0);
  const e2e::RunResult run = drives_.RunEditor(
      "SPACE F2 " + drives_.Shot("refused.pbm") + " ENTER F10 F6", {"C:\\ICONS\\FIFO.ICN"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(
      TextShowsAnywhere(drives_.Picture("refused.pbm"), Font10x11, "Could not create file"));
  EXPECT_TRUE(fs::is_fifo(icons() / "FIFO.ICN"));
  EXPECT_EQ(Temporaries(drives_.c()), 0);
}

}  // namespace
