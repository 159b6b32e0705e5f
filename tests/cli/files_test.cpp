// Replacing writes and output names: what a user of the palmtop's drive
// relies on (one name per file whatever its case, no half-written or
// leftover files, read-only files left alone).

#include "cli/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/e2e.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> Names(const fs::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::span<const uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

class FilesTest : public ::testing::Test {
 protected:
  e2e::TempDir dir_;
};

TEST_F(FilesTest, WritesNewAndReplacesOldWithoutLeavingTemporaries) {
  const fs::path target = dir_ / "A.ICN";
  ASSERT_EQ(cli::WriteReplacing(target, Bytes("first")), cli::WriteResult::Written);
  EXPECT_EQ(e2e::ReadFile(target), "first");
  ::chmod(target.c_str(), 0640);
  ASSERT_EQ(cli::WriteReplacing(target, Bytes("second, longer")), cli::WriteResult::Written);
  EXPECT_EQ(e2e::ReadFile(target), "second, longer");
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(Names(dir_.path()), std::vector<std::string>{"A.ICN"});
}

TEST_F(FilesTest, AFileThatTurnedUpAfterTheListingIsStillReplacedOrKept) {
  // The caller believed the names absent; files of those names appeared since.
  e2e::WriteFile(dir_ / "NEW.ICN", "someone else's");
  EXPECT_EQ(cli::WriteReplacing(dir_ / "NEW.ICN", Bytes("ours"), true), cli::WriteResult::Written);
  EXPECT_EQ(e2e::ReadFile(dir_ / "NEW.ICN"), "ours");
  e2e::WriteFile(dir_ / "RO.ICN", "locked");
  ::chmod((dir_ / "RO.ICN").c_str(), 0444);
  EXPECT_EQ(cli::WriteReplacing(dir_ / "RO.ICN", Bytes("ours"), true),
            cli::WriteResult::CannotCreate);
  EXPECT_EQ(e2e::ReadFile(dir_ / "RO.ICN"), "locked");
  EXPECT_EQ(Names(dir_.path()), (std::vector<std::string>{"NEW.ICN", "RO.ICN"}));
}

TEST_F(FilesTest, LeavesReadOnlyFilesAndDirectoriesAlone) {
  const fs::path locked = dir_ / "LOCKED.ICN";
  e2e::WriteFile(locked, "old");
  ::chmod(locked.c_str(), 0444);
  EXPECT_EQ(cli::WriteReplacing(locked, Bytes("new")), cli::WriteResult::CannotCreate);
  EXPECT_EQ(e2e::ReadFile(locked), "old");
  fs::create_directory(dir_ / "SUB.ICN");
  EXPECT_EQ(cli::WriteReplacing(dir_ / "SUB.ICN", Bytes("new")), cli::WriteResult::CannotCreate);
  EXPECT_EQ(cli::WriteReplacing(dir_ / "NOWHERE" / "X.ICN", Bytes("new")),
            cli::WriteResult::CannotCreate);
  EXPECT_EQ(Names(dir_.path()), (std::vector<std::string>{"LOCKED.ICN", "SUB.ICN"}));
}

TEST_F(FilesTest, OutputNamesFollowAnExistingSpellingAndTheChosenDirectory) {
  e2e::WriteFile(dir_ / "apple.icn", "old");
  cli::OutputNames beside;
  const cli::OutputName apple = beside.For(dir_ / "apple.ico", ".ICN");
  EXPECT_EQ(apple.path, dir_ / "apple.icn");
  EXPECT_FALSE(apple.absent);
  EXPECT_EQ(apple.takenBy, "");
  // A second input giving a name already given in this call learns whose it
  // is, whether the name was on disk or not.
  EXPECT_EQ(beside.For(dir_ / "APPLE.ICO", ".ICN").takenBy, dir_ / "apple.ico");
  const cli::OutputName bell = beside.For(dir_ / "Bell.Ico", ".ICN");
  EXPECT_EQ(bell.path, dir_ / "Bell.ICN");
  EXPECT_TRUE(bell.absent);
  const cli::OutputName again = beside.For(dir_ / "BELL.ICO", ".ICN");
  EXPECT_EQ(again.path, dir_ / "Bell.ICN");
  EXPECT_EQ(again.takenBy, dir_ / "Bell.Ico");
  EXPECT_EQ(beside.For(dir_ / "noext", ".ICN").path, dir_ / "noext.ICN");

  cli::OutputNames into(dir_ / "out");
  EXPECT_EQ(into.For("/elsewhere/apple.ico", ".png").path, dir_ / "out" / "apple.png");
  EXPECT_EQ(into.For("/other/apple.ico", ".png").takenBy, "/elsewhere/apple.ico");
}

TEST(DosNameTest, AcceptsWhatThePalmtopShows) {
  for (const char* name : {"A.ICN", "ABCDEFGH.ICN", "MY ICON.ICN", "X", "A-B_C~1.I", "12345678"})
    EXPECT_TRUE(cli::IsDosName(name)) << name;
  for (const char* name : {"ABCDEFGHI.ICN", "A.ICNX", "A.B.C", ".ICN", "A+B.ICN", "A;B", "", ".."})
    EXPECT_FALSE(cli::IsDosName(name)) << name;
}

}  // namespace
