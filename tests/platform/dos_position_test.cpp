// A DOS handle's position is kept without asking the host where it can be:
// any run of seeks, reads and writes answers as the same calls on a plain
// host descriptor of a copy of the file do, and leaves the same bytes.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "palmtop/dos.h"
#include "palmtop/session.h"
#include "platform/dos.h"

namespace platform::dos {
namespace {

namespace fs = std::filesystem;

// A path that cannot be opened gives an empty string, not an error, so the comparison at the end
// counts on both files having been opened before.
std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(DosPosition, SeeksReadsAndWritesAnswerAsTheHostDoes) {
  // mkdtemp writes the final name over the X's in place, so the pattern has to be a writable
  // string and becomes the root only after the call.
  std::string pattern = (fs::temp_directory_path() / "dos_position.XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path root = pattern;
  palmtop::SessionOwner owner;
  ASSERT_TRUE(owner.ok());
  ASSERT_TRUE(palmtop::dos::MapDrive(owner.session().drives, 'C', root.string()));
  // The calls under test take no session argument and work on the one set here. It is taken back
  // before owner goes out of scope.
  palmtop::SetSessionForTesting(&owner.session());

  // The fixed seed gives the same calls on each run of the test, so the run and step numbers in a
  // failure lead back to it.
  std::mt19937 random(11);
  for (int run = 0; run < 40; ++run) {
    SCOPED_TRACE(run);
    const std::string start(random() % 300, 'a');
    std::ofstream(root / "DOS.BIN", std::ios::binary) << start;
    std::ofstream(root / "host.bin", std::ios::binary) << start;
    const Handle handle = Open("C:\\DOS.BIN", Access::ReadWrite);
    ASSERT_NE(handle, InvalidHandle);
    const int host = open((root / "host.bin").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(host, 0);
    for (int step = 0; step < 60; ++step) {
      SCOPED_TRACE(step);
      std::array<uint8_t, 64> ours{};
      std::array<uint8_t, 64> theirs{};
      // Counts run from 0 to 63, so empty reads and writes are tried too.
      const std::size_t count = random() % ours.size();
      switch (random() % 5) {
        case 0:
        case 1: {
          const auto whence = static_cast<Whence>(random() % 3);
          // Offsets run from -150 to 249. From position 20, -150 asks for -130, which lseek
          // refuses without moving; from the end, +249 leaves a gap that a later write turns into
          // zero bytes.
          const auto offset = static_cast<int32_t>(random() % 400) - 150;
          // The cast holds only while the values of Whence equal SEEK_SET, SEEK_CUR and SEEK_END.
          const off_t expected = lseek(host, offset, static_cast<int>(whence));
          EXPECT_EQ(Seek(handle, offset, whence), expected < 0 ? -1 : expected);
          break;
        }
        case 2:
        case 3:
          EXPECT_EQ(Read(handle, std::span(ours).first(count)), read(host, theirs.data(), count));
          // Both arrays start zeroed and are compared whole, so a byte stored beyond the count
          // that was read shows up as well.
          EXPECT_EQ(ours, theirs);
          break;
        default:
          for (std::size_t i = 0; i < count; ++i)
            ours[i] = static_cast<uint8_t>('A' + random() % 26);
          EXPECT_EQ(Write(handle, std::span(ours).first(count)), write(host, ours.data(), count));
      }
    }
    EXPECT_EQ(Seek(handle, 0, Whence::Current), lseek(host, 0, SEEK_CUR));
    Close(handle);
    close(host);
    EXPECT_EQ(Bytes(root / "DOS.BIN"), Bytes(root / "host.bin"));
  }
  palmtop::SetSessionForTesting(nullptr);
  fs::remove_all(root);
}

}  // namespace
}  // namespace platform::dos
