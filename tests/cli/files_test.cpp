// Replacing writes and output names: what a user of the palmtop's drive
// relies on (one name per file whatever its case, no half-written or
// leftover files, read-only files left alone).

#include "cli/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/cli_files.h"
#include "support/e2e.h"

namespace {

namespace fs = std::filesystem;
using clitest::Names;

// Only a view: the string made from a literal dies at the end of the full expression, so whoever
// takes the span must have used or copied it by then.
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
  // 0640 again: the replacement takes over the mode of the file it replaces.
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(Names(dir_.path()), std::vector<std::string>{"A.ICN"});
}

TEST_F(FilesTest, AFileThatTurnedUpAfterTheListingIsStillReplacedOrKept) {
  // The caller believed the names absent; files of those names appeared since.
  e2e::WriteFile(dir_ / "NEW.ICN", "someone else's");
  // The `true` is the caller's belief that the name is free. Being wrong about it must not make
  // the write fail.
  EXPECT_EQ(cli::WriteReplacing(dir_ / "NEW.ICN", Bytes("ours"), true), cli::WriteResult::Written);
  EXPECT_EQ(e2e::ReadFile(dir_ / "NEW.ICN"), "ours");
  e2e::WriteFile(dir_ / "RO.ICN", "locked");
  ::chmod((dir_ / "RO.ICN").c_str(), 0444);
  // Renaming over a file needs no write permission on the file itself, so its 0444 has to be
  // looked at even when the caller said the name was free.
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

TEST_F(FilesTest, ANameAsLongAsTheDirectoryHoldsIsReplacedToo) {
  // 251 + 4 = 255 bytes, the usual limit for one name on Linux. A temporary named by adding to the
  // target's name would not fit.
  const fs::path target = dir_ / (std::string(251, 'L') + ".ICN");
  e2e::WriteFile(target, "old");
  ASSERT_EQ(cli::WriteReplacing(target, Bytes("new")), cli::WriteResult::Written);
  EXPECT_EQ(e2e::ReadFile(target), "new");
  EXPECT_EQ(Names(dir_.path()), std::vector<std::string>{target.filename().string()});
}

TEST_F(FilesTest, DevicesAreWrittenStraightAndLinkLoopsRefused) {
  // A device stays what it is; nothing is made beside it.
  EXPECT_EQ(cli::WriteReplacing("/dev/null", Bytes("gone")), cli::WriteResult::Written);
  // Renaming a finished temporary over the device would leave a regular file here.
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  // Each link points to the other, so following them reaches no file. Both must survive the
  // refusal, as the last list shows.
  fs::create_symlink("LOOP2", dir_ / "LOOP1");
  fs::create_symlink("LOOP1", dir_ / "LOOP2");
  EXPECT_EQ(cli::WriteReplacing(dir_ / "LOOP1", Bytes("x")), cli::WriteResult::CannotCreate);
  // A link to a device reaches the device.
  fs::create_symlink("/dev/null", dir_ / "NULL.ICN");
  EXPECT_EQ(cli::WriteReplacing(dir_ / "NULL.ICN", Bytes("gone")), cli::WriteResult::Written);
  EXPECT_TRUE(fs::is_symlink(dir_ / "NULL.ICN"));
  EXPECT_EQ(Names(dir_.path()), (std::vector<std::string>{"LOOP1", "LOOP2", "NULL.ICN"}));
}

// A PendingWrite destroyed before FinishWrite takes its data with it, and the target stays
// untouched until the finish.
TEST_F(FilesTest, AWriteBegunAndNeverFinishedLeavesNothing) {
  e2e::WriteFile(dir_ / "OLD.ICN", "old");
  {
    cli::PendingWrite fresh = cli::BeginWrite(dir_ / "NEW.ICN", Bytes("new"), true);
    cli::PendingWrite replacing = cli::BeginWrite(dir_ / "OLD.ICN", Bytes("new"));
    // Both objects are destroyed at the end of the block, though the write has passed to `moved`;
    // neither may harm OLD.ICN.
    cli::PendingWrite moved = std::move(replacing);
  }
  EXPECT_EQ(Names(dir_.path()), std::vector<std::string>{"OLD.ICN"});
  EXPECT_EQ(e2e::ReadFile(dir_ / "OLD.ICN"), "old");
  // Begun on one thread, finished on another, as a batch does.
  cli::PendingWrite pending = cli::BeginWrite(dir_ / "NEW.ICN", Bytes("new"), true);
  // Between begin and finish the directory shows neither the new name nor a temporary.
  EXPECT_EQ(Names(dir_.path()), std::vector<std::string>{"OLD.ICN"});
  cli::WriteResult result = cli::WriteResult::CannotWrite;
  // FinishWrite is given no bytes, so BeginWrite must have taken them before its span went stale.
  std::thread([&] { result = cli::FinishWrite(pending); }).join();
  EXPECT_EQ(result, cli::WriteResult::Written);
  EXPECT_EQ(e2e::ReadFile(dir_ / "NEW.ICN"), "new");
}

TEST_F(FilesTest, ReadsWholeFilesIntoOneBufferAndNamesWhatCannotBeRead) {
  std::vector<uint8_t> buffer;
  e2e::WriteFile(dir_ / "BIG", std::string(10000, 'b'));
  e2e::WriteFile(dir_ / "SMALL", "small");
  cli::ReadResult read = cli::ReadInto(dir_ / "BIG", buffer, 20000);
  EXPECT_TRUE(read.ok());
  EXPECT_EQ(read.size, 10000u);
  // The buffer is reused and may still be longer than this file, so `size`, not the buffer's
  // length, says how much belongs to it.
  read = cli::ReadInto(dir_ / "SMALL", buffer, 20000);
  EXPECT_EQ(read.size, 5u);
  EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + 5), "small");
  // At most the limit: a longer file shows itself by a full count.
  EXPECT_EQ(cli::ReadInto(dir_ / "BIG", buffer, 100).size, 100u);
  fs::create_directory(dir_ / "DIR");
  // The last path goes through a regular file, which POSIX reports as ENOTDIR, yet it must read
  // like a missing file. The caller supplies the words for that case.
  const std::pair<fs::path, std::string_view> failures[] = {
      {dir_ / "MISSING", "Not here"},
      {dir_ / "DIR", "Is a directory"},
      {dir_ / "SMALL" / "X", "Not here"},
  };
  for (const auto& [path, message] : failures) {
    read = cli::ReadInto(path, buffer, 100);
    EXPECT_FALSE(read.ok()) << path;
    EXPECT_EQ(cli::ReadErrorMessage(read.error, "Not here"), message) << path;
  }
}

TEST_F(FilesTest, OutputNamesFollowAnExistingSpellingAndTheChosenDirectory) {
  e2e::WriteFile(dir_ / "apple.icn", "old");
  cli::OutputNames beside;
  const cli::OutputName apple = beside.For(dir_ / "apple.ico", ".ICN");
  // apple.ICN was asked for, but the file on disk differs only in case and its spelling wins.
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
  // The same folder spelt another way is the same place.
  fs::create_directory(dir_ / "sub");
  EXPECT_EQ(beside.For(dir_ / "sub" / ".." / "BELL.ico", ".ICN").takenBy, dir_ / "Bell.Ico");

  cli::OutputNames into(dir_ / "out");
  // Only the stem survives from the input path, so inputs from different folders can collide.
  // `out` need not exist for names to be given in it.
  EXPECT_EQ(into.For("/elsewhere/apple.ico", ".png").path, dir_ / "out" / "apple.png");
  EXPECT_EQ(into.For("/other/apple.ico", ".png").takenBy, "/elsewhere/apple.ico");
}

// Number 0 asks for the stem itself in capitals, or nothing if it is too long or has characters to
// drop. Other numbers drop those characters, then cut the stem so that it, the tilde and the
// digits fit in eight: ~12 leaves five letters, DOCUM~12. A stem with nothing left becomes ICON.
// 999999 leaves room for one letter; 1000000 leaves none, so the answer is empty.
TEST(DosStemTest, KeepsAnEightDotThreeNameAndCutsTheRestWithANumber) {
  struct Case {
    const char* stem;
    int number;
    const char* made;
  };
  const Case cases[] = {
      {"document", 0, "DOCUMENT"},
      {"Document Two", 0, ""},
      {"Document Two", 1, "DOCUME~1"},
      {"documents", 12, "DOCUM~12"},
      {"a b", 0, ""},
      {"a b", 1, "AB~1"},
      {"x", 3, "X~3"},
      {"\xE6\x97\xA5", 1, "ICON~1"},
      {"B\xC3\xA4ume", 2, "BUME~2"},
      {"a+b;c", 1, "ABC~1"},
      {"", 1, "ICON~1"},
      {"ok-1_2", 0, "OK-1_2"},
      {"n", 999999, "N~999999"},
      {"n", 1000000, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(cli::DosStem(c.stem, c.number), c.made) << c.stem;
}

}  // namespace
