// LOOKSEE on a drive that crashes and links have been at: Convert after 150
// temporaries left by killed writers, Convert onto a symbolic link, and a
// FIFO where an icon would be.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdio>

#include "looksee_icon_fixture.h"

namespace {

using browsertest::Drive;
using namespace icontest;
namespace fs = std::filesystem;

// The temporaries under `folder`, whatever their stem.
int Temporaries(const fs::path& folder) {
  int count = 0;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.path().extension() == ".$$$") ++count;
  return count;
}

class WholeWritesTest : public ::testing::Test {
 protected:
  // APPLE.ICO as ImageMagick and icotool make it, or the fixture's own icon
  // where those tools are missing.
  void SetUp() override {
    std::string why;
    fs::create_directories(drive_ / "tools");
    std::string icon = ForeignIcon(drive_ / "tools", "black", false, why);
    if (icon.empty()) icon = Bytes(RandomWindowsPixels(3));
    e2e::WriteFile(Icons() / "APPLE.ICO", icon);
  }
  fs::path Icons() const { return drive_.root() / "ICONS"; }
  // Opens APPLE.ICO, converts it to `target` and shoots the notice.
  e2e::RunResult Convert(const std::string& target) {
    std::string keys = OpenKeys("APPLE.ICO") + "F8 ";
    for (int k = 0; k < 20; ++k) keys += "BKSP ";
    keys += "\"" + target + "\" ENTER " + drive_.ShotToken("notice.pbm") + " SPACE F10";
    return drive_.Run(keys, {"C:\\ICONS"});
  }

  Drive drive_;
};

TEST_F(WholeWritesTest, ConvertSucceedsAmongTemporariesOfKilledWritersAndAddsNone) {
  for (int k = 0; k < 150; ++k) {
    char name[16];
    std::snprintf(name, sizeof name, "LOOKS%03d.$$$", k);
    e2e::WriteFile(Icons() / name, "half an icon");
  }
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    const e2e::RunResult run = Convert("C:\\ICONS\\APPLE.ICN");
    ASSERT_EQ(run.status, 0) << run.err;
    ExpectNotice(drive_.Shot("notice.pbm"), "",
                 "New Palmtop icon file created:", "C:\\ICONS\\APPLE.ICN");
    PalmtopImage written{};
    EXPECT_TRUE(ReadIcn(Icons() / "APPLE.ICN", written));
    EXPECT_EQ(Temporaries(drive_.root()), 149) << "one leftover was taken over, none added";
  }
}

TEST_F(WholeWritesTest, ConvertOntoASymbolicLinkReplacesTheFileItPointsTo) {
  fs::create_directories(drive_.root() / "REAL");
  e2e::WriteFile(drive_.root() / "REAL" / "apple.icn", "old");
  fs::create_symlink("../REAL/apple.icn", Icons() / "APPLE.ICN");
  const e2e::RunResult run = Convert("C:\\ICONS\\APPLE.ICN");
  ASSERT_EQ(run.status, 0) << run.err;
  ExpectNotice(drive_.Shot("notice.pbm"), "",
               "New Palmtop icon file created:", "C:\\ICONS\\APPLE.ICN");
  EXPECT_TRUE(fs::is_symlink(Icons() / "APPLE.ICN"));
  EXPECT_EQ(fs::read_symlink(Icons() / "APPLE.ICN"), "../REAL/apple.icn");
  PalmtopImage written{};
  EXPECT_TRUE(ReadIcn(drive_.root() / "REAL" / "apple.icn", written));
  EXPECT_EQ(Temporaries(drive_.root()), 0);
}

// A FIFO named like an icon is not an icon: a browse passes over it, opening
// it by name finds nothing, and nothing waits on it.
TEST_F(WholeWritesTest, AFifoIsNoIconToBrowseOrOpen) {
  e2e::WriteFile(Icons() / "A.ICN", Bytes(RandomPalmtopImage(1)));
  ASSERT_EQ(mkfifo((Icons() / "B.ICN").c_str(), 0644), 0);
  const PalmtopImage c = RandomPalmtopImage(2);
  e2e::WriteFile(Icons() / "C.ICN", Bytes(c));
  const e2e::RunResult run =
      drive_.Run("SPACE F4 F5 " + drive_.ShotToken("second.pbm") + " F2 \"B.ICN\" ENTER " +
                     drive_.ShotToken("opened.pbm") + " SPACE F10",
                 {"C:\\ICONS"});
  ASSERT_EQ(run.status, 0) << run.err;
  ExpectShown(drive_.Shot("second.pbm"), c, "C.ICN", false);
  ExpectNotice(drive_.Shot("opened.pbm"), "ERROR", "C:\\ICONS\\B.ICN", "No such file or directory");
}

}  // namespace
