// platform::dos on a session of the test's own, with drive C: in a temporary
// directory. The test program's argument 0 names no drive, so C: is also the
// default drive.

#include "platform/dos.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "palmtop/dos.h"
#include "palmtop/session.h"

namespace platform::dos {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Opening truncates, so a test puts a file back to a known content by calling this again. The
// stream is closed on return, before the next DOS call looks at the file.
void WriteFile(const fs::path& path, std::string_view content = "x") {
  std::ofstream out(path, std::ios::binary);
  out << content;
}

// An unreadable path gives an empty string. TracesEveryCall relies on that to notice that its
// trace file was never written.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Since 7 is odd, i * 7 takes 256 different values before it repeats, so data read from a wrong
// offset does not compare equal. Byte 199, for one, is 1393 mod 256 = 113.
std::vector<uint8_t> Bytes(std::size_t count) {
  std::vector<uint8_t> bytes(count);
  for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(i * 7);
  return bytes;
}

// Gives each test a fresh session whose drive C: is c_, a folder with ICONS and BIN in it. As c_
// lies one level below temp_, a test can also place host files that are outside the drive but
// still removed with the rest. The functions under test take no session, so SetUp installs it for
// them once the drive is mapped, and TearDown withdraws it while owner_ still exists.
class PlatformDos : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "platform_dos.XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    temp_ = pattern;
    c_ = temp_ / "c";
    fs::create_directories(c_ / "ICONS");
    fs::create_directories(c_ / "BIN");
    ASSERT_TRUE(owner_.ok());
    ASSERT_TRUE(palmtop::dos::MapDrive(session().drives, 'C', c_.string()));
    palmtop::SetSessionForTesting(&session());
  }
  void TearDown() override {
    palmtop::SetSessionForTesting(nullptr);
    std::error_code ignored;
    fs::remove_all(temp_, ignored);
  }
  palmtop::Session& session() { return owner_.session(); }
  // A failed assertion here ends only this helper; the calling test goes on.
  void ReadOnly(const fs::path& path) { ASSERT_EQ(chmod(path.c_str(), 0444), 0); }

  palmtop::SessionOwner owner_;
  fs::path temp_, c_;
};

// First, so that this process's trace file is opened on this session.
TEST_F(PlatformDos, TracesEveryCall) {
  const fs::path trace = temp_ / "trace.txt";
  const std::string name = trace.string();
  // The comparison is strict because the copy below writes no terminator: at least one element
  // must remain after the name.
  ASSERT_LT(name.size(), session().traceFile.size());
  std::copy(name.begin(), name.end(), session().traceFile.begin());
  WriteFile(c_ / "X.ICN");
  const Handle handle = Open("C:\\X.ICN", Access::Read);
  Close(handle);
  EXPECT_FALSE(Exists("C:\\NONE"));
  // Status 3 can be confused neither with success nor with the -1 of a program that did not start.
  WriteFile(c_ / "BIN" / "T.SH", "#!/bin/sh\nexit 3\n");
  ASSERT_EQ(chmod((c_ / "BIN" / "T.SH").c_str(), 0755), 0);
  const std::vector<std::string> args = {"C:\\BIN\\T.SH", "C:\\ICONS", "two words"};
  EXPECT_EQ(Exec("C:\\BIN\\T.SH", args), 3);

  // A whole-file read is traced as the calls it stands for.
  WriteFile(c_ / "ICONS" / "TWO.ICN", "icon bytes");
  std::array<uint8_t, 16> block{};
  // The trace's length before and after ReadWhole marks off the lines it wrote. The calls made by
  // hand below must then add exactly the same text, down to the handle number in it.
  const std::size_t before = ReadFile(trace).size();
  EXPECT_EQ(ReadWhole("C:\\ICONS\\TWO.ICN", 0xFFFF,
                      [&](uint16_t size) { return std::span(block).first(size); }),
            10);
  const std::size_t between = ReadFile(trace).size();
  const Handle same = Open("C:\\ICONS\\TWO.ICN", Access::Read);
  EXPECT_EQ(Seek(same, 0, Whence::End), 10);
  EXPECT_EQ(Seek(same, 0, Whence::Start), 0);
  EXPECT_EQ(Read(same, std::span(block).first(10)), 10);
  Close(same);

  const std::string text = ReadFile(trace);
  // Only the checks on the trace text are skipped; the answers of the calls above have been
  // checked by then.
  if (text.empty()) GTEST_SKIP() << "this process traces elsewhere (another test ran first)";
  EXPECT_EQ(text.substr(before, between - before), text.substr(between)) << text;
  EXPECT_THAT(text, HasSubstr("DOS open \"C:\\X.ICN\" -> " + std::to_string(handle) + "\n"));
  EXPECT_THAT(text, HasSubstr("DOS close " + std::to_string(handle) + " -> 0\n"));
  EXPECT_THAT(text, HasSubstr("DOS exists \"C:\\NONE\" -> 0\n"));
  // The START line quotes just the argument with a space in it, while the exec line quotes them
  // all. Both show the program once, although args repeats it as argument 0.
  EXPECT_THAT(text, HasSubstr("START C:\\BIN\\T.SH C:\\ICONS \"two words\"\n"));
  EXPECT_THAT(text, HasSubstr("DOS exec \"C:\\BIN\\T.SH\" \"C:\\ICONS\" \"two words\" -> 3\n"));
  // START has to be written first. Were it missing, find would answer npos, the largest value, and
  // this would fail too.
  EXPECT_LT(text.find("START"), text.find("DOS exec"));
}

TEST_F(PlatformDos, WritesAndReadsFiles) {
  const Handle out = Create("C:\\ICONS\\NEW.ICN");
  ASSERT_NE(out, InvalidHandle);
  const std::vector<uint8_t> data = Bytes(200);
  EXPECT_EQ(Write(out, data), 200);
  EXPECT_EQ(Close(out), 0);
  // Closing ends the handle for good: a second Close and a late Write are refused instead of
  // reaching a descriptor number the host may have given out again.
  EXPECT_EQ(Close(out), -1);
  EXPECT_EQ(Write(out, data), -1);
  EXPECT_TRUE(fs::exists(c_ / "ICONS" / "NEW.ICN"));

  // Forward slashes and lower case lead to the same file that was created as NEW.ICN.
  const Handle in = Open("c:/icons/new.icn", Access::Read);
  ASSERT_NE(in, InvalidHandle);
  // The buffer is larger than the file, so the first read comes back short with 200 and the next
  // one, at the end, with 0.
  std::vector<uint8_t> back(300);
  EXPECT_EQ(Read(in, back), 200);
  EXPECT_TRUE(std::equal(data.begin(), data.end(), back.begin()));
  EXPECT_EQ(Read(in, back), 0);
  // The file has 200 bytes: 10, then 10 + 5 = 15, then 200 - 1 = 199. Going to 200 - 300 = -100 is
  // refused and leaves the position at 199, which is why the read of 4 below gets one byte, the
  // last.
  EXPECT_EQ(Seek(in, 10, Whence::Start), 10);
  EXPECT_EQ(Seek(in, 5, Whence::Current), 15);
  EXPECT_EQ(Seek(in, -1, Whence::End), 199);
  EXPECT_EQ(Seek(in, -300, Whence::End), -1);
  EXPECT_EQ(Read(in, std::span(back).first(4)), 1);
  EXPECT_EQ(back[0], data[199]);
  EXPECT_EQ(Write(in, data), -1);  // opened for reading
  EXPECT_EQ(Close(in), 0);

  // Only handles this program opened here are handles.
  EXPECT_EQ(Read(0, back), -1);
  // Descriptors 0 to 2 and the session's own belong to the process, not to its DOS handles, so a
  // stray number must not read, write or close them.
  EXPECT_EQ(Write(1, data), -1);
  EXPECT_EQ(Seek(2, 0, Whence::Start), -1);
  EXPECT_EQ(Close(owner_.fd()), -1);
  // An answer of 0 says two things: the descriptor is still open, and its close-on-exec flag is
  // clear, so a child inherits it.
  EXPECT_EQ(fcntl(owner_.fd(), F_GETFD), 0);
}

// Descriptors this process has open.
std::size_t OpenDescriptors() {
  std::error_code ignored;
  // The iterator holds a descriptor of its own while it counts, so the result is one too high each
  // time and only good for comparing with another call. Without /proc the count is 0.
  const fs::directory_iterator fds("/proc/self/fd", ignored);
  return static_cast<std::size_t>(std::distance(fds, fs::directory_iterator()));
}

TEST_F(PlatformDos, ReadWholeReadsWhatOpenAndReadWouldOrNothing) {
  const std::vector<uint8_t> data = Bytes(300);
  const std::string whole(data.begin(), data.end());
  WriteFile(c_ / "ICONS" / "ONE.ICN", whole);
  WriteFile(c_ / "ICONS" / "small.icn", whole);
  WriteFile(c_ / "ICONS" / "EMPTY.ICN", "");
  ASSERT_EQ(mkfifo((c_ / "ICONS" / "FIFO.ICN").c_str(), 0644), 0);
  // The limit is the largest size that may be read, itself included: 300 bytes pass with a limit
  // of 300 and are refused with 299. An answer of -1 covers refusals of all kinds, an empty file
  // among them.
  struct Case {
    const char* path;
    uint16_t limit;
    int32_t answer;
  };
  // The drive's folder is held from its first use on.
  ASSERT_TRUE(Exists("C:\\ICONS"));
  // Taken after the Exists call above, as the descriptor kept for the folder would otherwise look
  // like a leak in the first case.
  const std::size_t descriptors = OpenDescriptors();
  for (const Case& c :
       {Case{"C:\\ICONS\\ONE.ICN", 0xFFFF, 300}, Case{"c:/icons/small.icn", 300, 300},
        Case{"C:\\ICONS\\ONE.ICN", 299, -1}, Case{"C:\\ICONS\\EMPTY.ICN", 0xFFFF, -1},
        Case{"C:\\ICONS\\NONE.ICN", 0xFFFF, -1}, Case{"C:\\ICONS", 0xFFFF, -1},
        Case{"C:\\ICONS\\FIFO.ICN", 0xFFFF, -1}, Case{"D:\\ONE.ICN", 0xFFFF, -1}}) {
    std::vector<uint8_t> block;
    // ReadWhole asks for its memory through this callback once it knows the size. A block still
    // empty afterwards shows that a refused file never got that far.
    const int32_t answer = ReadWhole(c.path, c.limit, [&](uint16_t size) {
      block.resize(size);
      return std::span(block);
    });
    EXPECT_EQ(answer, c.answer) << c.path;
    // The block is asked for only for a file that can be read whole.
    EXPECT_EQ(block.size(), c.answer < 0 ? 0u : data.size()) << c.path;
    if (c.answer > 0) {
      EXPECT_EQ(block, data) << c.path;
    }
    // Refused or read, the file must be closed again by the time ReadWhole returns.
    EXPECT_EQ(OpenDescriptors(), descriptors) << c.path;
  }
}

TEST_F(PlatformDos, ReadWholeRefusesWhatItCannotReadWhole) {
  const fs::path path = c_ / "ICONS" / "ONE.ICN";
  const std::vector<uint8_t> data = Bytes(300);
  std::vector<uint8_t> block(300);
  // Refused by the caller, or cut between the look at its size and the read.
  for (const int cut : {-1, 0, 299}) {
    // Written anew on each pass, because the pass before may have cut it.
    WriteFile(path, std::string(data.begin(), data.end()));
    EXPECT_EQ(ReadWhole("C:\\ICONS\\ONE.ICN", 0xFFFF,
                        [&](uint16_t size) {
                          if (cut < 0) return std::span<uint8_t>();
                          // The callback runs after the size was taken and before the bytes are
                          // read, so a change made here falls exactly between the two. Cut to 299
                          // of 300 bytes, the file is refused rather than answered in part.
                          fs::resize_file(path, static_cast<std::uintmax_t>(cut));
                          return std::span(block).first(size);
                        }),
              -1)
        << cut;
  }
  // Grown meanwhile: the bytes it had when its size was taken.
  WriteFile(path, std::string(data.begin(), data.end()));
  EXPECT_EQ(ReadWhole("C:\\ICONS\\ONE.ICN", 0xFFFF,
                      [&](uint16_t size) {
                        // The file now has 304 bytes, but 300 were asked for and 300 are answered.
                        std::ofstream(path, std::ios::binary | std::ios::app) << "more";
                        return std::span(block).first(size);
                      }),
            300);
  EXPECT_EQ(block, data);
}

TEST_F(PlatformDos, CreateReplacesTheVisibleFileUnderItsHostName) {
  // The host name is lower case and the DOS name upper case, yet both mean one file. Create must
  // empty that file and not make a second one beside it that differs only in case.
  WriteFile(c_ / "ICONS" / "calc.icn", "old content");
  const Handle out = Create("C:\\ICONS\\CALC.ICN");
  ASSERT_NE(out, InvalidHandle);
  EXPECT_EQ(Write(out, Bytes(3)), 3);
  Close(out);
  // 3 bytes, not the 11 of the old content: the file was emptied before the write.
  EXPECT_EQ(fs::file_size(c_ / "ICONS" / "calc.icn"), 3u);
  EXPECT_FALSE(fs::exists(c_ / "ICONS" / "CALC.ICN"));
  // CreateNew takes the lower-case host file for the same name and refuses; only a name not yet
  // there, as below, gets a handle.
  EXPECT_EQ(CreateNew("C:\\ICONS\\CALC.ICN"), InvalidHandle);
  const Handle fresh = CreateNew("C:\\ICONS\\FRESH.ICN");
  EXPECT_NE(fresh, InvalidHandle);
  Close(fresh);
}

TEST_F(PlatformDos, RefusesToCreateOrWriteWhatDosWouldRefuse) {
  WriteFile(c_ / "ICONS" / "RO.ICN", "keep");
  ReadOnly(c_ / "ICONS" / "RO.ICN");
  fs::create_symlink(temp_ / "outside.icn", c_ / "ICONS" / "DANGLE.ICN");
  // In order: a read-only file, a directory, the root, a missing directory, a base name of 11
  // characters, a character outside the name rule, a drive not mapped, a link to nothing, and a
  // name with a backslash after it.
  for (const char* path :
       {"C:\\ICONS\\RO.ICN", "C:\\ICONS", "C:\\", "C:\\NOPE\\NEW.ICN", "C:\\ICONS\\TOOLONGNAME.ICN",
        "C:\\ICONS\\A+B.ICN", "D:\\NEW.ICN", "C:\\ICONS\\DANGLE.ICN", "C:\\ICONS\\NEW.ICN\\"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(Create(path), InvalidHandle);
    EXPECT_EQ(CreateNew(path), InvalidHandle);
    EXPECT_EQ(Open(path, Access::Write), InvalidHandle);
    EXPECT_EQ(Open(path, Access::ReadWrite), InvalidHandle);
  }
  // A refusal has to come before anything is touched: the read-only file keeps its bytes, and the
  // dangling link has not made its target outside the drive.
  EXPECT_EQ(ReadFile(c_ / "ICONS" / "RO.ICN"), "keep");
  EXPECT_FALSE(fs::exists(temp_ / "outside.icn"));
  const Handle readOnly = Open("C:\\ICONS\\RO.ICN", Access::Read);
  EXPECT_NE(readOnly, InvalidHandle);
  Close(readOnly);
  // A directory has no handle, even for reading.
  EXPECT_EQ(Open("C:\\ICONS", Access::Read), InvalidHandle);
  EXPECT_EQ(Open("C:\\ICONS\\MISSING.ICN", Access::Read), InvalidHandle);
}

TEST_F(PlatformDos, WritesHonourTheBudget) {
  const std::vector<uint8_t> data = Bytes(200);
  // The budget is the number of bytes the session still lets programs write. At 0 the file can
  // still be created, and Write answers 0 bytes written, not the -1 of a bad handle.
  session().writeBudget = 0;
  const Handle none = Create("C:\\NONE.ICN");
  ASSERT_NE(none, InvalidHandle);
  EXPECT_EQ(Write(none, data), 0);
  Close(none);
  EXPECT_EQ(fs::file_size(c_ / "NONE.ICN"), 0u);

  session().writeBudget = 150;
  const Handle some = Create("C:\\SOME.ICN");
  ASSERT_NE(some, InvalidHandle);
  // 150 of the 200 bytes fit, so the write is cut short, the budget drops to 0 and the next write
  // gets nothing.
  EXPECT_EQ(Write(some, data), 150);
  EXPECT_EQ(session().writeBudget, 0);
  EXPECT_EQ(Write(some, data), 0);
  Close(some);
  EXPECT_EQ(fs::file_size(c_ / "SOME.ICN"), 150u);

  session().writeBudget = -1;
  const Handle all = Create("C:\\ALL.ICN");
  EXPECT_EQ(Write(all, data), 200);
  // -1 means no limit, and writing does not count it down.
  EXPECT_EQ(session().writeBudget, -1);
  Close(all);
}

// Collects the names a search yields, in its order. The list is empty both when nothing matches
// and when the directory is missing; the answer of FindFirst, handed back in first, tells the two
// apart.
std::vector<std::string> FindAll(std::string_view pattern, uint16_t attributes, int& first) {
  std::vector<std::string> names;
  FindRecord record;
  first = FindFirst(pattern, attributes, record);
  if (first != ErrorNone) return names;
  do {
    // FindFirst has already filled in the first match, so it is recorded before FindNext is asked.
    names.push_back(record.name.data());
  } while (FindNext(record) == ErrorNone);
  // A search that has ended stays ended, however often it is asked again.
  EXPECT_EQ(FindNext(record), ErrorNoMoreFiles);
  return names;
}

TEST_F(PlatformDos, SearchesDirectories) {
  // Made out of order and in mixed case, to show that names come back sorted and in upper case.
  // "long name" has 9 characters, one more than a base name may have, so that file is not listed.
  for (const char* name : {"b.icn", "Calc.icn", "A.ICN", "NOTES.TXT", "long name.icn"}) {
    WriteFile(c_ / "ICONS" / name, "12345");
  }
  fs::create_directory(c_ / "ICONS" / "SUB.ICN");
  ReadOnly(c_ / "ICONS" / "b.icn");
  int first = -1;
  // With attributes 0 directories are left out, while the read-only B.ICN is still found.
  EXPECT_THAT(FindAll("C:\\ICONS\\*.ICN", 0, first), ElementsAre("A.ICN", "B.ICN", "CALC.ICN"));
  EXPECT_EQ(first, ErrorNone);
  // AttrDirectory adds directories to the files and does not replace them. Without a drive letter
  // the pattern goes to the default drive, and its case does not matter.
  EXPECT_THAT(FindAll("\\icons\\*.icn", AttrDirectory, first),
              ElementsAre("A.ICN", "B.ICN", "CALC.ICN", "SUB.ICN"));
  EXPECT_THAT(FindAll("C:\\ICONS\\*.ICO", 0, first), ElementsAre());
  // An existing directory without a match answers differently from a directory that does not
  // exist, checked next.
  EXPECT_EQ(first, ErrorFileNotFound);
  EXPECT_THAT(FindAll("C:\\NOPE\\*.ICN", 0, first), ElementsAre());
  EXPECT_EQ(first, ErrorPathNotFound);

  FindRecord record;
  ASSERT_EQ(FindFirst("C:\\ICONS\\B.*", 0, record), ErrorNone);
  EXPECT_STREQ(record.name.data(), "B.ICN");
  EXPECT_EQ(record.attributes, AttrReadOnly | AttrArchive);
  EXPECT_EQ(record.size, 5u);
  EXPECT_EQ(FindNext(record), ErrorNoMoreFiles);
  EXPECT_EQ(FindNext(record), ErrorNoMoreFiles);
}

TEST_F(PlatformDos, FindNextStepsThroughWhatFindFirstRead) {
  for (int i = 0; i < 50; ++i) WriteFile(c_ / "ICONS" / ("I" + std::to_string(100 + i) + ".ICN"));
  FindRecord record;
  ASSERT_EQ(FindFirst("C:\\ICONS\\*.ICN", 0, record), ErrorNone);
  // The count is taken after FindFirst; if it has not moved by the end of the loop, FindNext did
  // not read the directory again.
  const uint64_t reads = palmtop::dos::DirectoryReads();
  WriteFile(c_ / "ICONS" / "ZZZ.ICN");
  fs::remove(c_ / "ICONS" / "I149.ICN");
  std::vector<std::string> names{record.name.data()};
  FindRecord copy;
  while (FindNext(record) == ErrorNone) {
    names.push_back(record.name.data());
    // The tenth name is I109.ICN, so the copy has I110.ICN ahead of it.
    if (names.size() == 10) copy = record;
  }
  EXPECT_EQ(palmtop::dos::DirectoryReads(), reads);
  // 50 files less the one removed. ZZZ.ICN came after the directory was read and is not seen,
  // while I149.ICN, though it was read, is left out because it is gone.
  ASSERT_EQ(names.size(), 49u);
  EXPECT_EQ(names.front(), "I100.ICN");
  EXPECT_EQ(names.back(), "I148.ICN");
  // A copy of the record goes on from where it was taken.
  ASSERT_EQ(FindNext(copy), ErrorNone);
  // The first record has run to its end by now, and the copy still goes on: its place is not
  // shared with the record it was copied from.
  EXPECT_STREQ(copy.name.data(), "I110.ICN");

  int first = -1;
  const std::vector<std::string> again = FindAll("C:\\ICONS\\*.ICN", 0, first);
  // A new search reads the directory afresh: 50 - 1 + 1 files.
  EXPECT_EQ(again.size(), 50u);
  EXPECT_EQ(again.back(), "ZZZ.ICN");
}

// Another process swaps a FIFO with the icon while this one opens it, again
// and again: an open either gets the icon or is refused, and never waits.
TEST_F(PlatformDos, AFifoSwappedInForAFileIsNeverOpened) {
  const fs::path icon = c_ / "ICONS" / "X.ICN";
  const fs::path fifo = c_ / "ICONS" / "fifo";
  WriteFile(icon, "icon");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  std::atomic<bool> done = false;
  std::thread swapper([&] {
    while (!done) {
      // RENAME_EXCHANGE swaps the two names in one step, so X.ICN exists at all times and is
      // either the icon or the FIFO.
      renameat2(AT_FDCWD, icon.c_str(), AT_FDCWD, fifo.c_str(), RENAME_EXCHANGE);
      // Should an open wait on the FIFO after all, a writer lets it go.
      for (const fs::path& path : {icon, fifo}) {
        // With O_NONBLOCK, opening a FIFO for writing fails at once when nobody reads it, so this
        // thread cannot hang either. On the icon it changes nothing, as O_TRUNC is not given.
        const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) close(fd);
      }
    }
  });
  int opened = 0;
  for (int i = 0; i < 20000; ++i) {
    const Handle handle = Open("C:\\ICONS\\X.ICN", Access::Read);
    // A refusal is a correct answer here; the check after the loop makes sure that not all
    // attempts ended that way.
    if (handle == InvalidHandle) continue;
    ++opened;
    struct stat info {};
    EXPECT_EQ(fstat(handle, &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode)) << "open " << i << " got the FIFO";
    // The program must get an ordinary blocking handle, whatever flags were used to open it
    // without waiting.
    EXPECT_EQ(fcntl(handle, F_GETFL) & O_NONBLOCK, 0);
    Close(handle);
  }
  // Set before the join, since the thread's loop ends only on this flag.
  done = true;
  swapper.join();
  EXPECT_GT(opened, 0);
  // Searched for, a FIFO is no file at all.
  FindRecord record;
  // With the swapper stopped, one of the two names is the icon and the other the FIFO. Whichever
  // it is, *.* finds exactly one file.
  ASSERT_EQ(FindFirst("C:\\ICONS\\*.*", 0, record), ErrorNone);
  EXPECT_EQ(FindNext(record), ErrorNoMoreFiles);
}

// A whole-file write through a temporary: beside the file written, taken
// over from a crashed writer, put in place or dropped without a trace.
TEST_F(PlatformDos, TemporariesReplaceTheFileWhole) {
  // Leaves LOOKS000.$$$ to LOOKS149.$$$ behind, as if 150 writers had died, each file still with
  // content of its own.
  for (int k = 0; k < 150; ++k) {
    char name[16];
    std::snprintf(name, sizeof name, "LOOKS%03d.$$$", k);
    WriteFile(c_ / "ICONS" / name, "crashed");
  }
  WriteFile(c_ / "ICONS" / "calc.icn", "old");
  const Handle handle = CreateTemporary("C:\\ICONS\\CALC.ICN", "LOOKS");
  ASSERT_NE(handle, InvalidHandle);
  EXPECT_EQ(Write(handle, Bytes(200)), 200);
  // Until the commit the new bytes are in the temporary only, and readers of the target go on
  // seeing the old file whole.
  EXPECT_EQ(ReadFile(c_ / "ICONS" / "calc.icn"), "old");
  EXPECT_EQ(CommitTemporary(handle, "C:\\ICONS\\CALC.ICN"), ErrorNone);
  EXPECT_EQ(fs::file_size(c_ / "ICONS" / "calc.icn"), 200u);
  EXPECT_EQ(Close(handle), -1) << "committing closed it";
  int first = -1;
  // One of the 150 leftovers was taken over and then moved into place, which leaves 149. Each
  // later step must come back to this number, or it has left a temporary behind.
  EXPECT_EQ(FindAll("C:\\ICONS\\*.$$$", 0, first).size(), 149u);

  const Handle fresh = CreateTemporary("C:\\ICONS\\NEW.ICN", "LOOKS");
  ASSERT_NE(fresh, InvalidHandle);
  EXPECT_EQ(CommitTemporary(fresh, "C:\\ICONS\\NEW.ICN"), ErrorNone);
  // Nothing was written, so the file is empty: content from a crashed writer would show here.
  EXPECT_EQ(fs::file_size(c_ / "ICONS" / "NEW.ICN"), 0u);

  const Handle dropped = CreateTemporary("C:\\ICONS\\CALC.ICN", "LOOKS");
  ASSERT_NE(dropped, InvalidHandle);
  EXPECT_EQ(Write(dropped, Bytes(7)), 7);
  EXPECT_EQ(DiscardTemporary(dropped), ErrorNone);
  EXPECT_EQ(FindAll("C:\\ICONS\\*.$$$", 0, first).size(), 149u);
  EXPECT_EQ(fs::file_size(c_ / "ICONS" / "calc.icn"), 200u);

  // What DOS would not write is refused before anything is made, and a
  // target that turned into a directory meanwhile leaves no temporary.
  WriteFile(c_ / "ICONS" / "RO.ICN", "ro");
  ReadOnly(c_ / "ICONS" / "RO.ICN");
  for (const char* target :
       {"C:\\ICONS\\RO.ICN", "C:\\ICONS", "C:\\NOPE\\X.ICN", "C:\\ICONS\\A+B.ICN", "D:\\X.ICN"}) {
    SCOPED_TRACE(target);
    EXPECT_EQ(CreateTemporary(target, "LOOKS"), InvalidHandle);
  }
  const Handle late = CreateTemporary("C:\\ICONS\\LATE.ICN", "LOOKS");
  ASSERT_NE(late, InvalidHandle);
  fs::create_directory(c_ / "ICONS" / "LATE.ICN");
  // The target was free when the temporary was made, so the commit has to look at it again. When
  // it fails it also removes its temporary, as the count below shows.
  EXPECT_EQ(CommitTemporary(late, "C:\\ICONS\\LATE.ICN"), ErrorAccessDenied);
  EXPECT_EQ(FindAll("C:\\ICONS\\*.$$$", 0, first).size(), 149u);
  // A new name is not put over a host entry DOS does not see.
  ASSERT_EQ(mkfifo((c_ / "ICONS" / "FIFO.ICN").c_str(), 0644), 0);
  fs::create_symlink(temp_ / "nowhere", c_ / "ICONS" / "DANGLE.ICN");
  for (const char* target : {"C:\\ICONS\\FIFO.ICN", "C:\\ICONS\\DANGLE.ICN"}) {
    SCOPED_TRACE(target);
    EXPECT_EQ(CreateTemporary(target, "LOOKS"), InvalidHandle);
  }
  const Handle raced = CreateTemporary("C:\\ICONS\\RACED.ICN", "LOOKS");
  ASSERT_EQ(mkfifo((c_ / "ICONS" / "RACED.ICN").c_str(), 0644), 0);
  EXPECT_EQ(CommitTemporary(raced, "C:\\ICONS\\RACED.ICN"), ErrorAccessDenied);
  // A plain host rename would have replaced the FIFO without complaint.
  EXPECT_TRUE(fs::is_fifo(c_ / "ICONS" / "RACED.ICN"));
  EXPECT_FALSE(fs::exists(temp_ / "nowhere"));
  // Another writer's new file of that name is replaced, as a later save does.
  const Handle second = CreateTemporary("C:\\ICONS\\BOTH.ICN", "LOOKS");
  EXPECT_EQ(Write(second, Bytes(9)), 9);
  WriteFile(c_ / "ICONS" / "BOTH.ICN", "first");
  EXPECT_EQ(CommitTemporary(second, "C:\\ICONS\\BOTH.ICN"), ErrorNone);
  EXPECT_EQ(fs::file_size(c_ / "ICONS" / "BOTH.ICN"), 9u);
  EXPECT_EQ(FindAll("C:\\ICONS\\*.$$$", 0, first).size(), 149u);
  // Only temporaries are committed or discarded.
  const Handle plain = Create("C:\\ICONS\\PLAIN.ICN");
  EXPECT_EQ(CommitTemporary(plain, "C:\\ICONS\\CALC.ICN"), ErrorAccessDenied);
  EXPECT_EQ(DiscardTemporary(plain), ErrorAccessDenied);
  // Refusing a plain handle neither closes it nor removes its file.
  EXPECT_EQ(Close(plain), 0);
  EXPECT_TRUE(fs::exists(c_ / "ICONS" / "PLAIN.ICN"));
}

// Writers in many processes save one target at once, some of them dying
// before they put their file in place: the target is always one writer's
// whole file, and no more temporaries stay than writers died.
TEST_F(PlatformDos, ConcurrentWritersAndCrashesLeaveAWholeFile) {
  // Writers 0, 3, 6 and 9 die at k = 4, their fifth save, and make no more. That is 4 deaths,
  // hence the limit of 4 temporaries at the end.
  constexpr int Writers = 12;
  constexpr int Saves = 25;
  std::vector<pid_t> children;
  for (int w = 0; w < Writers; ++w) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      int failures = 0;
      for (int k = 0; k < Saves; ++k) {
        const Handle handle = CreateTemporary("C:\\ICONS\\SHARED.ICN", "LOOKS");
        if (handle == InvalidHandle) {
          ++failures;
          continue;
        }
        // One value fills the whole block, so a file mixed from two writers would hold two values.
        // Values above 255 wrap, 299 to 43, which does no harm as only sameness within the file is
        // checked.
        const std::vector<uint8_t> data(200, static_cast<uint8_t>(w * Saves + k));
        if (Write(handle, data) != 200) ++failures;
        // Every fifth save of every third writer dies with its file half done.
        if (w % 3 == 0 && k % 5 == 4) _exit(failures);
        if (CommitTemporary(handle, "C:\\ICONS\\SHARED.ICN") != ErrorNone) ++failures;
      }
      // _exit skips destructors and exit handlers, so a child cannot tear down the fixture and
      // remove the directory the others are writing in. With at most two failures per save the
      // count stays within 50 and fits an exit status.
      _exit(failures);
    }
    children.push_back(pid);
  }
  for (const pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "saves failed in writer " << pid;
  }
  const std::string file = ReadFile(c_ / "ICONS" / "SHARED.ICN");
  // Fatal on failure, because file[0] below needs a file that is not empty.
  ASSERT_EQ(file.size(), 200u);
  EXPECT_EQ(std::count(file.begin(), file.end(), file[0]), 200);
  int first = -1;
  // At most, not exactly: a living writer may take over what a dead one left.
  EXPECT_LE(FindAll("C:\\ICONS\\*.$$$", 0, first).size(), 4u);
}

// Written through a symbolic link, the file it points to is replaced, its
// temporary made beside it; the link stays a link.
TEST_F(PlatformDos, TemporariesWriteThroughSymbolicLinks) {
  const fs::path real = temp_ / "elsewhere";  // outside the drive
  fs::create_directories(real);
  WriteFile(real / "calc.icn", "old");
  fs::create_symlink(real / "calc.icn", c_ / "ICONS" / "CALC.ICN");
  // A relative link to the first link, so the second pass has two links to follow before it
  // reaches the file.
  fs::create_symlink("CALC.ICN", c_ / "ICONS" / "AGAIN.ICN");
  for (const char* target : {"C:\\ICONS\\CALC.ICN", "C:\\ICONS\\AGAIN.ICN"}) {
    SCOPED_TRACE(target);
    const Handle handle = CreateTemporary(target, "ICNED");
    ASSERT_NE(handle, InvalidHandle);
    // The temporary sits beside the real file, not beside the link: a rename replaces a file in
    // one step only within one file system.
    EXPECT_TRUE(fs::exists(real / "ICNED000.$$$"));
    EXPECT_EQ(Write(handle, Bytes(200)), 200);
    EXPECT_EQ(CommitTemporary(handle, target), ErrorNone);
    // Renaming onto the link's own path would have put a plain file in its place and left the real
    // one old.
    EXPECT_TRUE(fs::is_symlink(c_ / "ICONS" / "CALC.ICN"));
    EXPECT_TRUE(fs::is_symlink(c_ / "ICONS" / "AGAIN.ICN"));
    EXPECT_EQ(fs::file_size(real / "calc.icn"), 200u);
    // Back to 3 bytes, so that the 200 seen in the second pass come from that pass.
    WriteFile(real / "calc.icn", "old");
  }
  // Just calc.icn in the real directory and the two links in ICONS, so no temporary stays in
  // either place.
  EXPECT_EQ(std::distance(fs::directory_iterator(real), fs::directory_iterator()), 1);
  EXPECT_EQ(std::distance(fs::directory_iterator(c_ / "ICONS"), fs::directory_iterator()), 2);
  // A link to a read-only file, or into a read-only directory, is refused.
  ReadOnly(real / "calc.icn");
  EXPECT_EQ(CreateTemporary("C:\\ICONS\\CALC.ICN", "ICNED"), InvalidHandle);
  // The file becomes writable again so that the next refusal can come only from its directory.
  ASSERT_EQ(chmod((real / "calc.icn").c_str(), 0644), 0);
  ASSERT_EQ(chmod(real.c_str(), 0555), 0);
  EXPECT_EQ(CreateTemporary("C:\\ICONS\\CALC.ICN", "ICNED"), InvalidHandle);
  // Without the write bit a user other than root could not empty this directory in TearDown.
  ASSERT_EQ(chmod(real.c_str(), 0755), 0);
}

TEST_F(PlatformDos, AttributesAndExistence) {
  WriteFile(c_ / "ICONS" / "ro.icn");
  ReadOnly(c_ / "ICONS" / "ro.icn");
  WriteFile(c_ / "BIN" / "TOOL.EXE");
  struct Row {
    const char* path;
    int result;
    uint16_t attributes;
  };
  // BIN\TOOL.EXE is found from the root of the default drive. A missing last part answers file not
  // found, a missing directory or drive path not found, and BIN\TOOL shows that no extension is
  // filled in.
  const Row rows[] = {
      {"C:\\ICONS\\RO.ICN", ErrorNone, AttrReadOnly | AttrArchive},
      {"BIN\\TOOL.EXE", ErrorNone, AttrArchive},
      {"C:\\ICONS", ErrorNone, AttrDirectory},
      {"C:\\", ErrorNone, AttrDirectory},
      {"C:\\BIN\\TOOL", ErrorFileNotFound, 0},
      {"C:\\NOPE\\TOOL.EXE", ErrorPathNotFound, 0},
      {"Q:\\TOOL.EXE", ErrorPathNotFound, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    // No row expects 0xFFFF, so a call that succeeds without setting the attributes is caught.
    uint16_t attributes = 0xFFFF;
    EXPECT_EQ(GetAttributes(row.path, attributes), row.result);
    if (row.result == ErrorNone) {
      EXPECT_EQ(attributes, row.attributes);
    }
    // Exists says yes to directories and the root as well, not only to files.
    EXPECT_EQ(Exists(row.path), row.result == ErrorNone);
  }
}

TEST_F(PlatformDos, DeleteRefusesReadOnlyFilesAndDirectories) {
  WriteFile(c_ / "ICONS" / "gone.icn");
  WriteFile(c_ / "ICONS" / "RO.ICN");
  ReadOnly(c_ / "ICONS" / "RO.ICN");
  EXPECT_EQ(Delete("C:\\ICONS\\GONE.ICN"), ErrorNone);
  EXPECT_FALSE(fs::exists(c_ / "ICONS" / "gone.icn"));
  EXPECT_EQ(Delete("C:\\ICONS\\GONE.ICN"), ErrorFileNotFound);
  // The host lets a read-only file be removed if its directory is writable, so this refusal must
  // come from the DOS layer.
  EXPECT_EQ(Delete("C:\\ICONS\\RO.ICN"), ErrorAccessDenied);
  EXPECT_EQ(Delete("C:\\ICONS"), ErrorAccessDenied);
  EXPECT_EQ(Delete("C:\\NOPE\\X.ICN"), ErrorPathNotFound);
  EXPECT_TRUE(fs::exists(c_ / "ICONS" / "RO.ICN"));
  EXPECT_TRUE(fs::is_directory(c_ / "ICONS"));
}

TEST_F(PlatformDos, ReplaceMovesOverWritableFilesOnly) {
  WriteFile(c_ / "NEW.TMP", "new");
  WriteFile(c_ / "mosak.cfg", "old");
  // The old file's host name, mosak.cfg, is kept, although the call names it in upper case.
  EXPECT_EQ(Replace("C:\\NEW.TMP", "C:\\MOSAK.CFG"), ErrorNone);
  EXPECT_EQ(ReadFile(c_ / "mosak.cfg"), "new");
  EXPECT_FALSE(fs::exists(c_ / "NEW.TMP"));

  WriteFile(c_ / "A.TMP", "a");
  // The target may be in another directory and need not exist yet.
  EXPECT_EQ(Replace("C:\\A.TMP", "C:\\ICONS\\B.CFG"), ErrorNone);
  EXPECT_EQ(ReadFile(c_ / "ICONS" / "B.CFG"), "a");

  WriteFile(c_ / "C.TMP", "c");
  WriteFile(c_ / "RO.CFG", "ro");
  ReadOnly(c_ / "RO.CFG");
  EXPECT_EQ(Replace("C:\\C.TMP", "C:\\RO.CFG"), ErrorAccessDenied);
  EXPECT_EQ(Replace("C:\\C.TMP", "C:\\ICONS"), ErrorAccessDenied);
  // A directory is refused as the source too, not only as the target.
  EXPECT_EQ(Replace("C:\\ICONS", "C:\\X.CFG"), ErrorAccessDenied);
  EXPECT_EQ(Replace("C:\\C.TMP", "C:\\NOPE\\X.CFG"), ErrorPathNotFound);
  EXPECT_EQ(Replace("C:\\MISSING.TMP", "C:\\X.CFG"), ErrorFileNotFound);
  // A failed Replace leaves both sides as they were: the target keeps its content and the source
  // can be tried again.
  EXPECT_EQ(ReadFile(c_ / "RO.CFG"), "ro");
  EXPECT_EQ(ReadFile(c_ / "C.TMP"), "c");
  EXPECT_TRUE(fs::is_directory(c_ / "ICONS"));
}

// A directory without its host write bit is read-only for DOS, also for a
// test run as root, whom the host would let write there.
TEST_F(PlatformDos, ReadOnlyDirectoryTakesNoNewNames) {
  fs::create_directories(c_ / "RO");
  WriteFile(c_ / "RO" / "OLD.ICN", "old");
  WriteFile(c_ / "NEW.TMP", "new");
  // Done after OLD.ICN is in place, since the test itself may not be able to add files afterwards.
  ASSERT_EQ(chmod((c_ / "RO").c_str(), 0555), 0);
  uint16_t attributes = 0;
  EXPECT_EQ(GetAttributes("C:\\RO", attributes), ErrorNone);
  EXPECT_EQ(attributes, AttrDirectory | AttrReadOnly);
  EXPECT_EQ(Create("C:\\RO\\NEW.ICN"), InvalidHandle);
  EXPECT_EQ(CreateNew("C:\\RO\\NEW.ICN"), InvalidHandle);
  EXPECT_EQ(Delete("C:\\RO\\OLD.ICN"), ErrorAccessDenied);
  // OLD.ICN itself is writable, but replacing it changes the directory's entries, and that is what
  // is refused.
  EXPECT_EQ(Replace("C:\\NEW.TMP", "C:\\RO\\OLD.ICN"), ErrorAccessDenied);
  // An existing writable file in it can still be rewritten, as on the host.
  Handle h = Create("C:\\RO\\OLD.ICN");
  EXPECT_NE(h, InvalidHandle);
  Close(h);
  // Gives the write bit back so that TearDown can remove the files inside.
  ASSERT_EQ(chmod((c_ / "RO").c_str(), 0755), 0);
  EXPECT_FALSE(fs::exists(c_ / "RO" / "NEW.ICN"));
  EXPECT_TRUE(fs::exists(c_ / "RO" / "OLD.ICN"));
  EXPECT_EQ(ReadFile(c_ / "NEW.TMP"), "new");
}

// Adds a host program, copied to the drive as CHILD.EXE, that a test steers through environment
// variables and that records what it was started with. The variables belong to the test process
// and are inherited by its children, so TearDown clears them to keep one test's settings out of
// the next.
class PlatformExec : public PlatformDos {
 protected:
  void SetUp() override {
    PlatformDos::SetUp();
    out_ = temp_ / "child.out";
    // copy_file takes the permission bits along, so the copy can be executed without a chmod.
    fs::copy_file(DOS_CHILD, c_ / "BIN" / "CHILD.EXE");
    setenv("DOS_CHILD_OUT", out_.c_str(), 1);
  }
  void TearDown() override {
    for (const char* name :
         {"DOS_CHILD_OUT", "DOS_CHILD_VALUE", "DOS_CHILD_FD", "DOS_CHILD_STATUS"}) {
      unsetenv(name);
    }
    PlatformDos::TearDown();
  }
  // What the child recorded, split at its NUL bytes.
  std::vector<std::string> Recorded() {
    // The child ends each field with a NUL, so an empty argument comes back as an empty string:
    // "a", NUL, NUL gives "a" and "". Text after the last NUL is dropped, and if no child ran the
    // list is empty.
    std::vector<std::string> fields;
    const std::string text = ReadFile(out_);
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\0', start)) != std::string::npos; start = end + 1) {
      fields.push_back(text.substr(start, end - start));
    }
    return fields;
  }
  fs::path out_;
};

TEST_F(PlatformExec, RunsTheChildWithItsArgumentsVerbatim) {
  setenv("DOS_CHILD_VALUE", "passed on", 1);
  setenv("DOS_CHILD_FD", std::to_string(owner_.fd()).c_str(), 1);
  // Spaces, quotes, shell syntax, an empty argument and a wildcard: each has to arrive as one
  // argument, unchanged. Argument 0 also keeps the lower case it was given in.
  const std::vector<std::string> args = {
      "c:\\bin\\child.exe", "C:\\MY ICONS", "\"quoted\" text", "a;b", "$(touch x)", "`x`", "", "*"};
  EXPECT_EQ(Exec("c:\\bin\\child.exe", args), 0);
  EXPECT_THAT(Recorded(), ElementsAre("c:\\bin\\child.exe", "C:\\MY ICONS", "\"quoted\" text",
                                      "a;b", "$(touch x)", "`x`", "", "*", "passed on", "open"));
  // Had a shell seen the arguments, touch would have made this file in the working directory.
  EXPECT_FALSE(fs::exists("x"));
}

TEST_F(PlatformExec, AnswersTheChildsStatus) {
  setenv("DOS_CHILD_STATUS", "42", 1);
  // With no arguments given, the child still finds the program's path as its argument 0.
  EXPECT_EQ(Exec("BIN\\CHILD.EXE", std::span<const std::string>{}), 42);
  EXPECT_THAT(Recorded(), ElementsAre("BIN\\CHILD.EXE", "(none)", "closed"));
  setenv("DOS_CHILD_STATUS", "255", 1);
  const std::vector<std::string> args = {"C:\\BIN\\CHILD.EXE"};
  // 255 is the highest exit status and must not turn into -1, the answer for a program that could
  // not be started.
  EXPECT_EQ(Exec("C:\\BIN\\CHILD.EXE", args), 255);

  WriteFile(c_ / "BIN" / "KILL.SH", "#!/bin/sh\nkill -TERM $$\n");
  ASSERT_EQ(chmod((c_ / "BIN" / "KILL.SH").c_str(), 0755), 0);
  // A child ended by a signal answers 128 plus its number, as shells do: 128 + 15 = 143 for
  // SIGTERM.
  EXPECT_EQ(Exec("C:\\BIN\\KILL.SH", args), 128 + SIGTERM);
}

TEST_F(PlatformExec, WhatCannotStartAnswersMinusOne) {
  WriteFile(c_ / "BIN" / "PLAIN.SH", "#!/bin/sh\ntouch ran\n");
  WriteFile(c_ / "BIN" / "TEXT.EXE", "touch ran\n");
  ASSERT_EQ(chmod((c_ / "BIN" / "TEXT.EXE").c_str(), 0755), 0);
  const std::vector<std::string> args = {"X"};
  // PLAIN.SH lacks the execute bit. TEXT.EXE has it but no #! line, so the host refuses to run it,
  // and Exec must not hand it to a shell instead. CHILD without its extension is not completed to
  // CHILD.EXE.
  for (const char* program : {"C:\\BIN\\MISSING.EXE", "C:\\BIN\\CHILD", "C:\\BIN\\PLAIN.SH",
                              "C:\\BIN\\TEXT.EXE", "C:\\BIN", "C:\\", "D:\\BIN\\CHILD.EXE"}) {
    SCOPED_TRACE(program);
    EXPECT_EQ(Exec(program, args), -1);
  }
  // Neither the child's record nor the file the scripts would touch exists, so nothing ran before
  // the -1.
  EXPECT_FALSE(fs::exists(out_));
  EXPECT_FALSE(fs::exists("ran"));
}

TEST_F(PlatformDos, TimeIsTheSessionClock) {
  session().clockFixed = true;
  session().clockBase = 1709214330;  // 2024-02-29 13:45:30
  EXPECT_EQ(Time(), 1709214330u);
  // The clock already counts local time, so LocalTime must add no zone. The value lies 49530
  // seconds into its day, which is 13:45:30 as it stands.
  const std::tm t = LocalTime(Time());
  // tm_year counts from 1900, tm_mon from 0 and tm_wday from Sunday: 124 is 2024, 1 is February
  // and 4 is Thursday.
  EXPECT_EQ(t.tm_year, 124);
  EXPECT_EQ(t.tm_mon, 1);
  EXPECT_EQ(t.tm_mday, 29);
  EXPECT_EQ(t.tm_hour, 13);
  EXPECT_EQ(t.tm_min, 45);
  EXPECT_EQ(t.tm_sec, 30);
  EXPECT_EQ(t.tm_wday, 4);
}

TEST_F(PlatformDos, OutsideASessionNothingResolves) {
  WriteFile(c_ / "X.ICN");
  fs::copy_file(DOS_CHILD, c_ / "CHILD.EXE");
  // The files are there and the drive is still mapped in the session object, so the refusals below
  // come only from no session being set.
  palmtop::SetSessionForTesting(nullptr);
  EXPECT_EQ(Open("C:\\X.ICN", Access::Read), InvalidHandle);
  EXPECT_EQ(Create("C:\\Y.ICN"), InvalidHandle);
  EXPECT_FALSE(Exists("C:\\X.ICN"));
  uint16_t attributes = 0;
  EXPECT_NE(GetAttributes("C:\\X.ICN", attributes), ErrorNone);
  EXPECT_NE(Delete("C:\\X.ICN"), ErrorNone);
  FindRecord record;
  EXPECT_NE(FindFirst("C:\\*.*", 0, record), ErrorNone);
  const std::vector<std::string> args = {"C:\\CHILD.EXE"};
  EXPECT_EQ(Exec("C:\\CHILD.EXE", args), -1);
  EXPECT_TRUE(fs::exists(c_ / "X.ICN"));

  // The host clock, counted as local time.
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // In a zone two hours ahead of UTC this adds 7200 seconds to the host's time.
  const int64_t expected = static_cast<int64_t>(now) + local.tm_gmtoff;
  // The two clocks are read one after the other, so a few seconds between them are allowed.
  EXPECT_NEAR(static_cast<double>(Time()), static_cast<double>(expected), 5.0);
}

}  // namespace
}  // namespace platform::dos
