// The DOS drive machinery on temporary host directories.

#include "palmtop/dos.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

namespace palmtop::dos {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Drive numbers count from A as 0, so C is 2 and D is 3; the drive table test below uses 25 for Z
// in the same way.
constexpr int C = 2;
constexpr int D = 3;

// Owns one fresh directory for the length of a test and removes the whole tree at its end. When
// the directory cannot be made the path stays empty, which the fixtures assert against before they
// write anything.
class TempDir {
 public:
  TempDir() {
    // mkdtemp writes the real name over the X's, so it needs a writable string, and the same
    // string then holds the path.
    std::string pattern = (fs::temp_directory_path() / "dos_test.XXXXXX").string();
    path_ = mkdtemp(pattern.data()) != nullptr ? pattern : "";
  }
  ~TempDir() {
    // The overload with an error code does not throw for a file system error; an exception leaving
    // a destructor would end the test program.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  // A copy would remove the same tree a second time, perhaps while the other owner still uses it.
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Replaces what the file held. The default content is one byte, which the size check in the search
// tests counts on.
void WriteFile(const fs::path& path, std::string_view content = "x") {
  std::ofstream out(path, std::ios::binary);
  out << content;
}

// A file that is missing or cannot be opened reads as an empty string, so a comparison with
// expected text fails instead of throwing.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// C: and D: over a small tree; E: and the rest unmapped. Outside C: lies
// SECRET.TXT, reachable only through the link C:\OUT.
class DosDrives : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(temp_.path().empty());
    c_ = temp_.path() / "c";
    d_ = temp_.path() / "d";
    fs::create_directories(c_ / "ICONS");
    fs::create_directories(c_ / "MY ICONS");
    fs::create_directories(c_ / "BIN");
    fs::create_directories(d_);
    // Beside plain names the list holds a pair of case variants and names that break the 8.3
    // rules: too long a name or extension, a leading dot, two dots, a plus sign and a letter
    // outside ASCII.
    for (const char* name :
         {"calc.icn", "A.ICN", "Notes.TXT", "CASE.ICN", "case.icn", "long name.icn",
          "readme.markdown", ".hidden.icn", "\u00DCber.icn", "a+b.icn", "a.b.c", "dup.icn"}) {
      WriteFile(c_ / "ICONS" / name);
    }
    // The first case variant in host order is a dangling link: the next one is seen.
    fs::create_symlink(temp_.path() / "nowhere", c_ / "ICONS" / "DUP.ICN");
    WriteFile(c_ / "MY ICONS" / "x.icn");
    WriteFile(c_ / "BIN" / "LOOKSEE.EXE");
    WriteFile(d_ / "D.TXT");
    WriteFile(temp_.path() / "SECRET.TXT", "secret");
    // The link points to the directory that holds c itself, so the tree loops through it. The
    // clean-up still ends, because remove_all removes a link without following it.
    fs::create_directory_symlink(temp_.path(), c_ / "OUT");
    // One drive is mapped by a small letter and the other with a slash at the end of its
    // directory, so the tests below cover both forms.
    ASSERT_TRUE(MapDrive(drives_, 'c', c_.string()));
    ASSERT_TRUE(MapDrive(drives_, 'D', d_.string() + "/"));
  }

  TempDir temp_;
  fs::path c_, d_;
  DriveTable drives_{};
};

// One path as a program would give it, the drive that applies when the path names none, and the
// expected answer.
struct ResolveCase {
  const char* path;
  int defaultDrive;
  PathStatus status;
  const char* hostPath;  // under the temporary directory; "" when none
};

TEST_F(DosDrives, ResolvesInsideTheDrives) {
  // A Missing row still has a host path: the place where a new file would go, with its last name
  // spelled as given, so new.icn stays small. In C:\ICONS\..\..\SECRET.TXT the first .. leads to
  // the root and the second stays there, which gives c/SECRET.TXT. After OUT the .. takes away the
  // name just given and does not climb from the directory the link points to.
  const ResolveCase cases[] = {
      {"C:\\ICONS\\CALC.ICN", D, PathStatus::Exists, "c/ICONS/calc.icn"},
      {"c:/icons/Calc.Icn", D, PathStatus::Exists, "c/ICONS/calc.icn"},
      {"\\ICONS\\CALC.ICN", C, PathStatus::Exists, "c/ICONS/calc.icn"},
      {"ICONS\\CALC.ICN", C, PathStatus::Exists, "c/ICONS/calc.icn"},
      {"ICONS\\CALC.ICN", D, PathStatus::NoDirectory, ""},
      {"D:D.TXT", C, PathStatus::Exists, "d/D.TXT"},
      {"C:\\ICONS\\CALC.ICN.", C, PathStatus::Exists, "c/ICONS/calc.icn"},
      {"C:\\\\ICONS\\.\\\\CALC.ICN", C, PathStatus::Exists, "c/ICONS/calc.icn"},
      {"C:\\..\\..\\ICONS\\..\\ICONS\\CALC.ICN", C, PathStatus::Exists, "c/ICONS/calc.icn"},
      {"C:\\ICONS\\..\\..\\SECRET.TXT", C, PathStatus::Missing, "c/SECRET.TXT"},
      {"C:\\OUT\\..\\..\\SECRET.TXT", C, PathStatus::Missing, "c/SECRET.TXT"},
      {"C:\\OUT\\SECRET.TXT", C, PathStatus::Exists, "c/OUT/SECRET.TXT"},
      {"C:\\MY ICONS\\X.ICN", C, PathStatus::Exists, "c/MY ICONS/x.icn"},
      {"C:\\ICONS\\CASE.ICN", C, PathStatus::Exists, "c/ICONS/CASE.ICN"},
      {"C:\\ICONS\\case.icn", C, PathStatus::Exists, "c/ICONS/CASE.ICN"},
      {"C:\\ICONS\\DUP.ICN", C, PathStatus::Exists, "c/ICONS/dup.icn"},
      {"C:\\ICONS\\NEW.ICN", C, PathStatus::Missing, "c/ICONS/NEW.ICN"},
      {"C:\\ICONS\\new.icn", C, PathStatus::Missing, "c/ICONS/new.icn"},
      {"C:\\ICONS\\LONG NAME.ICN", C, PathStatus::BadName, ""},
      {"C:\\ICONS\\README.MARKDOWN", C, PathStatus::BadName, ""},
      {"C:\\ICONS\\.HIDDEN.ICN", C, PathStatus::BadName, ""},
      {"C:\\ICONS\\\u00DCBER.ICN", C, PathStatus::BadName, ""},
      {"C:\\ICONS\\A+B.ICN", C, PathStatus::BadName, ""},
      {"C:\\ICONS\\A.B.C", C, PathStatus::BadName, ""},
      {"C:\\ICONS\\*.ICN", C, PathStatus::BadName, ""},
      {"C:\\ICONS\\...", C, PathStatus::BadName, ""},
      {"C:\\NOPE\\NEW.ICN", C, PathStatus::NoDirectory, ""},
      {"C:\\ICONS\\CALC.ICN\\X", C, PathStatus::NoDirectory, ""},
      {"C:\\ICONS\\CALC.ICN\\", C, PathStatus::NoDirectory, ""},
      {"C:\\ICONS\\NEW\\", C, PathStatus::NoDirectory, ""},
      {"C:\\ICONS\\", C, PathStatus::Exists, "c/ICONS"},
      {"C:", D, PathStatus::Exists, "c"},
      {"c:\\", D, PathStatus::Exists, "c"},
      {"", D, PathStatus::Exists, "d"},
      {"E:\\X", C, PathStatus::NoDirectory, ""},
      {"E:", C, PathStatus::NoDirectory, ""},
      {"1:\\X", C, PathStatus::NoDirectory, ""},
      {"X", -1, PathStatus::NoDirectory, ""},
  };
  for (const ResolveCase& row : cases) {
    SCOPED_TRACE(row.path);
    const Location location = Resolve(drives_, row.defaultDrive, row.path);
    EXPECT_EQ(location.status, row.status);
    // Both sides are normalised before they are compared, so a doubled slash in the host path
    // makes no difference. An empty expectation stays empty and is not joined to the temporary
    // directory.
    const std::string expected =
        *row.hostPath == '\0' ? "" : (temp_.path() / row.hostPath).lexically_normal().string();
    EXPECT_EQ(fs::path(location.hostPath).lexically_normal().string(), expected);
    // Checked on the path as returned, since normalising would already have taken a .. out of it.
    EXPECT_EQ(location.hostPath.find(".."), std::string::npos);
  }
}

// The one-step open takes what Resolve finds, or leaves the path to it; a
// path whose every name is on the host in capitals it opens itself.
TEST_F(DosDrives, TheQuickOpenOpensWhatResolveFinds) {
  fs::create_directories(c_ / "ICONS" / "SUB");
  WriteFile(c_ / "ICONS" / "SUB" / "S.ICN");
  struct Case {
    const char* path;
    bool quick;  // opened in one step
  };
  // The true rows spell out what may still go in one step: small letters in the request, empty and
  // single-dot parts, a dot at the end, and .. at the root. NO*NAME is no valid name, but the ..
  // after it cancels it. CALC.ICN is false because the host has calc.icn, and DUP.ICN because its
  // capital variant is a dangling link. Directories and paths that end in a separator are left to
  // Resolve as well.
  for (const Case& c :
       {Case{"C:\\ICONS\\A.ICN", true}, Case{"c:/icons/a.icn", true},
        Case{"C:\\..\\ICONS\\.\\\\A.ICN.", true}, Case{"C:\\NO*NAME\\..\\ICONS\\A.ICN", true},
        Case{"C:\\ICONS\\SUB\\..\\SUB\\S.ICN", true},
        Case{"C:\\ICONS\\SUB\\..\\..\\..\\ICONS\\A.ICN", true}, Case{"\\ICONS\\CASE.ICN", true},
        Case{"C:\\ICONS\\CALC.ICN", false}, Case{"C:\\ICONS\\DUP.ICN", false},
        Case{"C:\\ICONS\\A.ICN\\", false}, Case{"C:\\ICONS\\SUB", false},
        Case{"C:\\ICONS\\SUB\\..", false}, Case{"C:\\", false}, Case{"C:", false},
        Case{"C:\\ICONS\\A.B.C", false}, Case{"C:\\ICONS\\LONG NAME.ICN", false},
        Case{"E:\\A.ICN", false}}) {
    SCOPED_TRACE(c.path);
    struct stat info {};
    const int fd = OpenCapitalFile(drives_, C, c.path, O_RDONLY, info);
    EXPECT_EQ(fd >= 0, c.quick);
    // A path left to Resolve has no open file to compare, and its row is finished once the quick
    // flag has been checked.
    if (fd < 0) continue;
    close(fd);
    const Location location = Resolve(drives_, C, c.path);
    ASSERT_EQ(location.status, PathStatus::Exists);
    struct stat resolved {};
    ASSERT_EQ(stat(location.hostPath.c_str(), &resolved), 0);
    // An inode number is unique only within its file system, so it takes inode and device together
    // to show that both ways reached the same file.
    EXPECT_EQ(info.st_ino, resolved.st_ino);
    EXPECT_EQ(info.st_dev, resolved.st_dev);
  }
}

TEST_F(DosDrives, ReportsAttributesOfWhatItFinds) {
  WriteFile(c_ / "ICONS" / "ro.icn", "12345");
  ASSERT_EQ(chmod((c_ / "ICONS" / "ro.icn").c_str(), 0444), 0);
  // The file can be written but not read. It must not count as read-only, because that attribute
  // follows the write permission.
  ASSERT_EQ(chmod((c_ / "ICONS" / "A.ICN").c_str(), 0200), 0);  // owner may only write

  const Location readOnly = Resolve(drives_, C, "C:\\ICONS\\RO.ICN");
  // A file carries the archive attribute with or without read-only, while a directory below has
  // the directory attribute alone.
  EXPECT_EQ(readOnly.attributes, AttrReadOnly | AttrArchive);
  EXPECT_EQ(readOnly.size, 5u);
  EXPECT_EQ(Resolve(drives_, C, "C:\\ICONS\\A.ICN").attributes, AttrArchive);
  EXPECT_EQ(Resolve(drives_, C, "C:\\ICONS").attributes, AttrDirectory);
  EXPECT_EQ(Resolve(drives_, C, "C:\\").attributes, AttrDirectory);
  // A name that is missing has no attributes, though its path resolves to a place for a new file.
  EXPECT_EQ(Resolve(drives_, C, "C:\\ICONS\\NEW.ICN").attributes, 0);
}

TEST_F(DosDrives, ListsOnlyVisibleNamesInCapitalOrder) {
  std::vector<std::string> names;
  for (const Entry& entry : ListDirectory((c_ / "ICONS").string())) names.push_back(entry.name);
  // The directory holds 13 host names. Six are no DOS names, CASE.ICN and case.icn count as one,
  // and the dangling DUP.ICN gives way to dup.icn, which leaves five.
  EXPECT_THAT(names, ElementsAre("A.ICN", "CALC.ICN", "CASE.ICN", "DUP.ICN", "NOTES.TXT"));

  std::vector<std::string> root;
  for (const Entry& entry : ListDirectory(c_.string())) root.push_back(entry.name);
  // The link OUT is listed like the directories beside it, and there are no entries for . and ..
  // in the list.
  EXPECT_THAT(root, ElementsAre("BIN", "ICONS", "MY ICONS", "OUT"));
  EXPECT_TRUE(ListDirectory((temp_.path() / "nope").string()).empty());
}

TEST(DosNames, ValidEightDotThreeNames) {
  // ABCDEFGH.EXT fills both fields to their limits of eight and three. A space counts as a
  // character like the others, so MY ICONS is exactly eight long, and it may also come first.
  for (const char* name : {"A", "ABCDEFGH", "ABCDEFGH.EXT", "MY ICONS", "A.B", "a-b_c~1.$$$", " A",
                           "A B.C D", "{}!@#%^&.()'", "123"}) {
    EXPECT_TRUE(IsValidName(name)) << name;
  }
  // ABCDEFGHI is one character too long for the name and A.ABCD for the extension. A dot needs
  // something on both sides, so .A and A. both fail.
  for (const char* name : {"",
                           ".",
                           "..",
                           ".A",
                           ".ICN",
                           "ABCDEFGHI",
                           "A.ABCD",
                           "A.",
                           "A.B.C",
                           "A*",
                           "A?",
                           "A/B",
                           "A\\B",
                           "A:B",
                           "A\"",
                           "A<",
                           "A>",
                           "A|",
                           "A+",
                           "A=",
                           "A;",
                           "A,",
                           "A[",
                           "A]",
                           "\x01"
                           "A",
                           "A\x7F",
                           "\xC3\x9C.ICN",
                           "A\t"}) {
    EXPECT_FALSE(IsValidName(name)) << name;
  }
  // The length is given because a plain C string would end at the zero byte and be tested as the
  // valid name A.
  EXPECT_FALSE(IsValidName(std::string_view("A\0B", 3)));
}

TEST(DosNames, CapitalsTouchOnlyAsciiLetters) {
  EXPECT_EQ(Capitals("calc.icn"), "CALC.ICN");
  EXPECT_EQ(Capitals("my icons~1"), "MY ICONS~1");
  // These two bytes are one small letter in UTF-8. Changing either byte by itself would spoil the
  // host name.
  EXPECT_EQ(Capitals("\xC3\xBC"), "\xC3\xBC");
}

TEST(DosNames, WildcardsFollowEightDotThreeFields) {
  struct Row {
    const char* pattern;
    const char* name;
    bool matches;
  };
  // Name and extension are compared as separate fields. A star takes the rest of its own field, so
  // C*X.ICN matches CALC.ICN whatever follows the star, and * alone asks for an empty extension
  // and misses A.ICN. A question mark also matches the blank after a short name, so A? finds A. A
  // pattern field that is too long is cut: ABCDEFGHIJ counts as ABCDEFGH.
  const Row rows[] = {
      {"*.ICN", "CALC.ICN", true},
      {"*.ICN", "A.ICN", true},
      {"*.icn", "Calc.Icn", true},
      {"*.ICN", "CALC.ICO", false},
      {"*.ICN", "CALC", false},
      {"*.*", "README", true},
      {"*.*", "A.B", true},
      {"*", "README", true},
      {"*", "A.ICN", false},
      {"*.", "README", true},
      {"*.", "A.ICN", false},
      {"?.ICN", "A.ICN", true},
      {"?.ICN", "AB.ICN", false},
      {"A?.ICN", "A.ICN", true},
      {"A?.ICN", "AB.ICN", true},
      {"CALC.ICN", "calc.icn", true},
      {"CALC.ICN", "CALC.IC", false},
      {"C*X.ICN", "CALC.ICN", true},
      {"*.IC?", "CALC.ICO", true},
      {"*.IC?", "CALC.IC", true},
      {"ABCDEFGHIJ.ICN", "ABCDEFGH.ICN", true},
      {"MY*", "MY ICONS", true},
      {"*.ICN", "MY ICONS", false},
      {"", "A", false},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(MatchesWildcard(row.pattern, row.name), row.matches)
        << row.pattern << " vs " << row.name;
  }
}

TEST(DosDriveTable, MapsLettersAndDefaultDrives) {
  DriveTable drives{};
  EXPECT_TRUE(MapDrive(drives, 'z', "/tmp"));
  EXPECT_EQ(DriveDirectory(drives, 25), "/tmp");
  // Mapping a letter to an empty directory takes the drive away again.
  EXPECT_TRUE(MapDrive(drives, 'Z', ""));
  EXPECT_EQ(DriveDirectory(drives, 25), "");
  EXPECT_FALSE(MapDrive(drives, '1', "/tmp"));
  // A host path must be shorter than HostPathCapacity: a path of exactly that length is refused,
  // and one character less is accepted.
  EXPECT_FALSE(MapDrive(drives, 'A', std::string(HostPathCapacity, 'x')));
  EXPECT_TRUE(MapDrive(drives, 'A', std::string(HostPathCapacity - 1, 'x')));
  // The table ends at 25 for Z, and a number past it answers like an unmapped drive.
  EXPECT_EQ(DriveDirectory(drives, 26), "");

  EXPECT_EQ(ProgramDrive("D:\\BIN\\MOSAK.EXE"), D);
  EXPECT_EQ(ProgramDrive("z:\\LOOKSEE.EXE"), 25);
  // A program path without a drive letter, such as a host path or an empty one, counts as being on
  // C.
  EXPECT_EQ(ProgramDrive("/usr/bin/mosak"), C);
  EXPECT_EQ(ProgramDrive(""), C);
}

// The progress of a walk lives in the position and not in the search, which is const here. The
// same search can therefore be walked again from the start.
std::vector<std::string> FindAll(const Search& search) {
  std::vector<std::string> names;
  std::size_t position = 0;
  while (std::optional<Entry> entry = NextMatch(search, position)) names.push_back(entry->name);
  return names;
}

std::optional<Entry> First(const Search& search) {
  std::size_t position = 0;
  return NextMatch(search, position);
}

// Adds the directory C:\S to the drives of the base class, with five files and one subdirectory
// whose name looks like an icon file.
class DosSearch : public DosDrives {
 protected:
  void SetUp() override {
    // The base must come first, because it sets c_ and maps the drive that the searches go
    // through.
    DosDrives::SetUp();
    dir_ = c_ / "S";
    fs::create_directories(dir_ / "D.ICN");
    for (const char* name : {"b.icn", "C.ICN", "a.icn", "X.TXT", "ro.icn"}) WriteFile(dir_ / name);
    ASSERT_EQ(chmod((dir_ / "ro.icn").c_str(), 0444), 0);
  }
  // Uses EXPECT because a failed ASSERT returns without a value, which a function that returns a
  // Search may not do.
  Search Start(std::string_view pattern, uint16_t attributes) {
    Search search;
    EXPECT_EQ(StartSearch(drives_, C, pattern, attributes, search), PathStatus::Exists) << pattern;
    return search;
  }
  // Starts searches until one reads nothing: the directory's listing is kept
  // once its stamp is bound to change with the next change.
  void WaitUntilKept(const std::function<Search()>& start) {
    // The first start of a round may read the directory; only the second is measured. With 500
    // rounds and a pause of 2 ms after each, the sleeps add up to about one second before the test
    // is failed.
    for (int i = 0; i < 500; ++i) {
      start();
      const uint64_t reads = DirectoryReads();
      start();
      if (DirectoryReads() == reads) return;
      usleep(2000);
    }
    ADD_FAILURE() << "the listing was never kept";
  }
  fs::path dir_;
};

TEST_F(DosSearch, FindsInCapitalOrderWithTheAttributeFilter) {
  // Without the directory attribute D.ICN is left out, though its name matches. The read-only file
  // is found without being asked for.
  EXPECT_THAT(FindAll(Start("C:\\S\\*.ICN", 0)), ElementsAre("A.ICN", "B.ICN", "C.ICN", "RO.ICN"));
  EXPECT_THAT(FindAll(Start("c:/s/*.icn", AttrDirectory)),
              ElementsAre("A.ICN", "B.ICN", "C.ICN", "D.ICN", "RO.ICN"));
  // Asking for hidden and system entries does not bring in the directory: these bits are separate
  // from the directory bit.
  EXPECT_THAT(FindAll(Start("C:\\S\\*.*", AttrHidden | AttrSystem)),
              ElementsAre("A.ICN", "B.ICN", "C.ICN", "RO.ICN", "X.TXT"));
  EXPECT_THAT(FindAll(Start("C:\\S\\X.TXT", 0)), ElementsAre("X.TXT"));
  // A lone star means an empty extension, and no name in this directory is without one.
  EXPECT_THAT(FindAll(Start("C:\\S\\*", 0)), ElementsAre());

  const std::optional<Entry> readOnly = First(Start("C:\\S\\R*.*", 0));
  ASSERT_TRUE(readOnly);
  EXPECT_EQ(readOnly->attributes, AttrReadOnly | AttrArchive);
  EXPECT_EQ(readOnly->size, 1u);
  const std::optional<Entry> directory = First(Start("C:\\S\\D.*", AttrDirectory));
  ASSERT_TRUE(directory);
  EXPECT_EQ(directory->attributes, AttrDirectory);
}

TEST_F(DosSearch, StepsThroughTheNamesItsStartFound) {
  const Search search = Start("C:\\S\\*.ICN", 0);
  std::size_t position = 0;
  const std::optional<Entry> first = NextMatch(search, position);
  ASSERT_TRUE(first);
  const std::optional<Entry> second = NextMatch(search, position);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->name, "B.ICN");
  // A name gone since the start is skipped; names that came since are left to
  // the next search, and the directory is not read again for this one.
  WriteFile(dir_ / "AA.ICN");
  // C.ICN was there when the search began, so it is among the names still to come when it
  // disappears.
  fs::remove(dir_ / "C.ICN");
  WriteFile(dir_ / "BB.ICN");
  const uint64_t reads = DirectoryReads();
  std::vector<std::string> rest;
  while (std::optional<Entry> entry = NextMatch(search, position)) rest.push_back(entry->name);
  // The start found A, B, C and RO. Two were taken before the changes and C.ICN is gone, so one is
  // left, and neither AA.ICN nor BB.ICN appears.
  EXPECT_THAT(rest, ElementsAre("RO.ICN"));
  EXPECT_EQ(DirectoryReads(), reads);
  // A search that has reached its end keeps answering nothing when it is asked again.
  EXPECT_FALSE(NextMatch(search, position));
  EXPECT_THAT(FindAll(Start("C:\\S\\*.ICN", 0)),
              ElementsAre("A.ICN", "AA.ICN", "B.ICN", "BB.ICN", "RO.ICN"));
}

TEST_F(DosSearch, ReadsTheDirectoryOncePerChange) {
  const auto start = [&] { return Start("C:\\S\\*.*", AttrDirectory); };
  WaitUntilKept(start);
  // Unchanged: neither a search nor a path in it reads it again.
  const uint64_t reads = DirectoryReads();
  // Five files and the directory D.ICN make six.
  EXPECT_EQ(FindAll(start()).size(), 6u);
  // The host has this file as b.icn, so its name has to be looked up in the listing and not
  // directly, which makes it a fair test of the kept one.
  EXPECT_EQ(Resolve(drives_, C, "C:\\S\\B.ICN").status, PathStatus::Exists);
  EXPECT_EQ(DirectoryReads(), reads);

  // Each change is seen by the next search, also two changes in a row faster
  // than the directory's stamp may tell apart.
  WriteFile(dir_ / "E.ICN");
  EXPECT_THAT(FindAll(start()), ::testing::Contains("E.ICN"));
  // Asks for more reads and not for exactly one more, since a listing read right after a change
  // may not be kept yet.
  EXPECT_GT(DirectoryReads(), reads);
  WriteFile(dir_ / "F.ICN");
  EXPECT_THAT(FindAll(start()), ::testing::Contains("F.ICN"));
  fs::remove(dir_ / "E.ICN");
  EXPECT_THAT(FindAll(start()), ::testing::Not(::testing::Contains("E.ICN")));
  // Looking up a path must notice the removal too, and not answer from names that an earlier
  // search read.
  EXPECT_EQ(Resolve(drives_, C, "C:\\S\\E.ICN").status, PathStatus::Missing);

  // A directory put in the place of another is read afresh.
  WaitUntilKept(start);
  // The old directory moves away with its files, and a new one takes over the same path. Names
  // remembered for the path alone would still show the old files here.
  fs::rename(dir_, c_ / "OLD");
  fs::create_directory(dir_);
  WriteFile(dir_ / "ONLY.ICN");
  EXPECT_THAT(FindAll(start()), ElementsAre("ONLY.ICN"));
}

// A host name in capitals is the first of its case variants, so a path to it
// needs no read of its directory, however busy that is; a name the host has
// in small letters is looked up in the listing.
TEST_F(DosSearch, NamesInCapitalsResolveWithoutReadingTheirDirectory) {
  WriteFile(dir_ / "c.icn");  // hidden by C.ICN
  const uint64_t reads = DirectoryReads();
  // Each round adds a file, which would make a kept listing out of date. If Resolve used the
  // listing for C.ICN, the read count would rise in this loop.
  for (int i = 0; i < 20; ++i) {
    WriteFile(dir_ / ("N" + std::to_string(i) + ".ICN"));
    const Location location = Resolve(drives_, C, "C:\\S\\c.icn");
    ASSERT_EQ(location.status, PathStatus::Exists);
    EXPECT_EQ(location.hostPath, (dir_ / "C.ICN").string());
  }
  EXPECT_EQ(DirectoryReads(), reads);
  // The host has this name in small letters only, so the direct way fails and the directory is
  // read once, as the next check counts.
  EXPECT_EQ(Resolve(drives_, C, "C:\\S\\A.ICN").hostPath, (dir_ / "a.icn").string());
  EXPECT_EQ(DirectoryReads(), reads + 1);
  // Not a DOS name: never found, whatever the host holds.
  WriteFile(dir_ / "LONGNAMEX.ICN");
  EXPECT_EQ(Resolve(drives_, C, "C:\\S\\LONGNAMEX.ICN").status, PathStatus::BadName);
}

TEST_F(DosSearch, SplitsThePatternAtItsLastSeparator) {
  WriteFile(c_ / "ROOT.TXT");
  WriteFile(d_ / "ONE.TXT");
  // A pattern without a separator searches the root of its drive, so C:*.TXT, C:\*.TXT, \*.TXT and
  // *.TXT mean the same with C as the default drive.
  EXPECT_THAT(FindAll(Start("C:*.TXT", 0)), ElementsAre("ROOT.TXT"));
  EXPECT_THAT(FindAll(Start("C:\\*.TXT", 0)), ElementsAre("ROOT.TXT"));
  EXPECT_THAT(FindAll(Start("\\*.TXT", 0)), ElementsAre("ROOT.TXT"));
  EXPECT_THAT(FindAll(Start("*.TXT", 0)), ElementsAre("ROOT.TXT"));
  EXPECT_THAT(FindAll(Start("D:\\*.TXT", 0)), ElementsAre("D.TXT", "ONE.TXT"));
  EXPECT_THAT(FindAll(Start("C:\\MY ICONS\\*.ICN", 0)), ElementsAre("X.ICN"));
  // Nothing follows the last separator, so the pattern is empty. The search starts, because the
  // directory exists, but it matches no name.
  EXPECT_THAT(FindAll(Start("C:\\S\\", 0)), ElementsAre());

  Search search;
  // What stands before the last separator has to be an existing directory. A missing one, a file
  // in its place, an unmapped drive and a wildcard in the directory part get the same answer.
  EXPECT_EQ(StartSearch(drives_, C, "C:\\NOPE\\*.ICN", 0, search), PathStatus::NoDirectory);
  EXPECT_EQ(StartSearch(drives_, C, "C:\\S\\A.ICN\\*.*", 0, search), PathStatus::NoDirectory);
  EXPECT_EQ(StartSearch(drives_, C, "E:\\*.*", 0, search), PathStatus::NoDirectory);
  EXPECT_EQ(StartSearch(drives_, C, "C:\\S*\\*.*", 0, search), PathStatus::NoDirectory);
}

// ---- Files

class DosFiles : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(temp_.path().empty()); }
  std::string Path(const char* name) const { return (temp_.path() / name).string(); }
  TempDir temp_;
};

TEST_F(DosFiles, OpensOnlyRegularFilesAndNeverWaits) {
  WriteFile(Path("FILE.ICN"), "icon");
  ASSERT_EQ(mkfifo(Path("FIFO.ICN").c_str(), 0644), 0);
  fs::create_directory(Path("DIR.ICN"));
  // The link shows that the kind of file is judged by what the path leads to, not by the link
  // itself.
  fs::create_symlink(Path("FIFO.ICN"), Path("LINK.ICN"));
  // A FIFO opened for reading without a writer, or for writing without a
  // reader, would wait for ever.
  for (const std::string& path :
       {Path("FIFO.ICN"), Path("LINK.ICN"), Path("DIR.ICN"), std::string("/dev/null")}) {
    for (const int flags : {O_RDONLY, O_WRONLY, O_RDWR, O_WRONLY | O_TRUNC}) {
      SCOPED_TRACE(path + " " + std::to_string(flags));
      EXPECT_EQ(OpenRegular(path, flags), -1);
    }
  }
  EXPECT_EQ(OpenRegular(Path("MISSING.ICN"), O_RDONLY), -1);

  const int fd = OpenRegular(Path("FILE.ICN"), O_RDONLY);
  ASSERT_GE(fd, 0);
  // The descriptor handed back is an ordinary blocking one, so later reads and writes need not
  // deal with EAGAIN.
  EXPECT_EQ(fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
  // Programs started while the file is open do not inherit it.
  EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
  std::array<char, 8> text{};
  EXPECT_EQ(read(fd, text.data(), text.size()), 4);
  close(fd);
}

TEST_F(DosFiles, WritingThroughALinkReplacesTheFileItPointsTo) {
  fs::create_directory(Path("REAL"));
  WriteFile(Path("REAL/calc.icn"), "old");
  // The targets are relative, so they have to be read from the directory of the link and not from
  // the current one. TWICE.ICN adds a second link to follow.
  fs::create_symlink("REAL/calc.icn", Path("CALC.ICN"));
  fs::create_symlink("CALC.ICN", Path("TWICE.ICN"));
  // The temporary directory may itself lie behind a link, so the expected path is made canonical
  // as well.
  const std::string real = fs::canonical(Path("REAL/calc.icn")).string();
  EXPECT_EQ(WrittenPath(Path("CALC.ICN")), real);
  EXPECT_EQ(WrittenPath(Path("TWICE.ICN")), real);
  // A path that is no link comes back just as it was given, and so does one where no file exists
  // yet.
  EXPECT_EQ(WrittenPath(Path("REAL/calc.icn")), Path("REAL/calc.icn"));
  EXPECT_EQ(WrittenPath(Path("NEW.ICN")), Path("NEW.ICN"));
}

// The names of the files in `directory`, sorted.
std::vector<std::string> Names(const fs::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(DosFiles, TemporaryTakesOverWhatEndedWritersLeft) {
  const std::string dir = temp_.path().string();
  // Leaves LOOKS000.$$$ to LOOKS149.$$$ behind with no writer holding them. They have content, so
  // that the size of 0 below shows that a file taken over is emptied.
  for (int k = 0; k < 150; ++k) {
    char name[16];
    std::snprintf(name, sizeof name, "LOOKS%03d.$$$", k);
    WriteFile(temp_.path() / name, "left by a crash");
  }
  const Temporary first = CreateTemporary(dir, "LOOKS");
  ASSERT_GE(first.fd, 0);
  EXPECT_EQ(first.hostPath, Path("LOOKS000.$$$"));
  EXPECT_EQ(fs::file_size(first.hostPath), 0u);
  // A writer at work keeps its name; the next one takes the next leftover.
  const Temporary second = CreateTemporary(dir, "LOOKS");
  ASSERT_GE(second.fd, 0);
  EXPECT_EQ(second.hostPath, Path("LOOKS001.$$$"));
  // Still 150 names: both writers took over leftovers and added no file.
  EXPECT_EQ(Names(temp_.path()).size(), 150u);
  close(first.fd);
  close(second.fd);

  // What cannot be a writer's file is passed over and left alone.
  ASSERT_EQ(chmod(Path("LOOKS000.$$$").c_str(), 0444), 0);
  fs::remove(Path("LOOKS001.$$$"));
  // Opening this name through the link would empty VICTIM, so its content is checked afterwards.
  fs::create_symlink(Path("VICTIM"), Path("LOOKS001.$$$"));
  WriteFile(Path("VICTIM"), "keep");
  fs::remove(Path("LOOKS002.$$$"));
  ASSERT_EQ(mkfifo(Path("LOOKS002.$$$").c_str(), 0644), 0);
  fs::remove(Path("LOOKS003.$$$"));
  fs::create_directory(Path("LOOKS003.$$$"));
  // Number 000 is read-only, 001 a link, 002 a FIFO and 003 a directory, so 004 is the first
  // leftover that can be taken over.
  const Temporary fifth = CreateTemporary(dir, "LOOKS");
  EXPECT_EQ(fifth.hostPath, Path("LOOKS004.$$$"));
  close(fifth.fd);
  EXPECT_EQ(ReadFile(Path("VICTIM")), "keep");
  // Empty because the first writer emptied it before it was made read-only, not because this call
  // touched it.
  EXPECT_EQ(ReadFile(Path("LOOKS000.$$$")), "");

  // Another stem has names of its own; a directory that takes no file ends it.
  const Temporary other = CreateTemporary(dir, "ICNED");
  EXPECT_EQ(other.hostPath, Path("ICNED000.$$$"));
  close(other.fd);
  EXPECT_EQ(CreateTemporary(Path("NOPE"), "LOOKS").fd, -1);
  // A stem shares the eight characters of the name with three digits, so five is the most it can
  // have, as in LOOKS. TOOLONG has seven.
  EXPECT_EQ(CreateTemporary(dir, "TOOLONG").fd, -1);
  EXPECT_EQ(CreateTemporary(dir, "").fd, -1);
}

// Every name held by a writer at work (an open, locked file): none is left
// until one of them ends.
TEST_F(DosFiles, TemporaryNamesLastForEveryWriterAtWork) {
  // The test keeps one descriptor open for each temporary name, which may be more than the soft
  // limit allows. The 64 on top leave room for the other files of the process.
  rlimit files{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &files), 0);
  // A process may raise its soft limit by itself, but only up to the hard one, so a lower hard
  // limit is left as it is.
  if (files.rlim_cur < TemporaryNames + 64 && files.rlim_max >= TemporaryNames + 64) {
    files.rlim_cur = TemporaryNames + 64;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &files), 0);
  }
  std::vector<int> held;
  for (int k = 0; k < TemporaryNames; ++k) {
    char name[16];
    std::snprintf(name, sizeof name, "T%03d.$$$", k);
    const int fd = open(Path(name).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << name;
    // An flock lock belongs to the opening of the file and not to the process. A second open in
    // this same process therefore finds the name taken, and one test can stand in for many
    // writers.
    ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
    held.push_back(fd);
  }
  EXPECT_EQ(CreateTemporary(temp_.path().string(), "T").fd, -1);
  // Closing the one descriptor of this opening drops its lock, which makes T500.$$$ the single
  // free name.
  close(held[500]);
  const Temporary freed = CreateTemporary(temp_.path().string(), "T");
  EXPECT_EQ(freed.hostPath, Path("T500.$$$"));
  // The new descriptor takes the place of the closed one, so the loop below closes each exactly
  // once.
  held[500] = freed.fd;
  for (const int fd : held) close(fd);
}

// ---- Programs

class DosPrograms : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(temp_.path().empty()); }
  // The file is created without execute permission, so the mode is set afterwards. The returned
  // host path can go straight to RunProgram.
  std::string Script(const char* name, std::string_view text, mode_t mode = 0755) {
    const fs::path path = temp_.path() / name;
    WriteFile(path, text);
    EXPECT_EQ(chmod(path.c_str(), mode), 0);
    return path.string();
  }
  std::string Out() const { return (temp_.path() / "out").string(); }
  TempDir temp_;
};

TEST_F(DosPrograms, ArgumentsReachTheChildVerbatim) {
  // The script writes each argument on its own line in brackets, so that empty arguments and inner
  // spaces can be seen. Its first argument is also the file it writes to, which is why Out() leads
  // the expected text.
  const std::string script =
      Script("args.sh", "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > \"$1\"\n");
  // The first entry is the program's own name and is not among the arguments the script sees. The
  // others would be split, expanded or run if a shell came between.
  const std::vector<std::string> args = {"C:\\ARGS.EXE", Out(),  "two words", "\"quoted\"",  "a;b",
                                         "$(echo x)",    "`id`", "",          "back\\slash", "*"};
  EXPECT_EQ(RunProgram(script, args), 0);
  EXPECT_EQ(ReadFile(Out()), "[" + Out() +
                                 "]\n[two words]\n[\"quoted\"]\n[a;b]\n[$(echo x)]\n[`id`]\n[]\n"
                                 "[back\\slash]\n[*]\n");
}

TEST_F(DosPrograms, AnswersTheExitStatusOrTheSignal) {
  EXPECT_EQ(RunProgram(Script("seven.sh", "#!/bin/sh\nexit 7\n"), {}), 7);
  // An exit status of 255 has to stay apart from the -1 that means the program could not start.
  EXPECT_EQ(RunProgram(Script("minus.sh", "#!/bin/sh\nexit 255\n"), {}), 255);
  // A program ended by a signal answers 128 plus its number, here 137 for signal 9.
  EXPECT_EQ(RunProgram(Script("killed.sh", "#!/bin/sh\nkill -9 $$\n"), {}), 128 + 9);
}

TEST_F(DosPrograms, PassesTheEnvironmentAndCanLeadAProcessGroup) {
  ASSERT_EQ(setenv("DOS_TEST_VALUE", "hello there", 1), 0);
  // The fifth field of the stat file is the process group, and $$ is the process number of the
  // shell that runs the script.
  const std::string script = Script("env.sh",
                                    "#!/bin/sh\nprintf '%s\\n' \"$DOS_TEST_VALUE\" > \"$1\"\n"
                                    "cut -d' ' -f5 /proc/$$/stat >> \"$1\"\n");
  const std::vector<std::string> args = {"ENV", Out()};
  // With 0 as the group the child leads a group of its own, so the group it reports equals its
  // process number.
  const pid_t pid = SpawnProgram(script, args, 0);
  ASSERT_GT(pid, 0);
  EXPECT_EQ(WaitProgram(pid), 0);
  unsetenv("DOS_TEST_VALUE");
  EXPECT_EQ(ReadFile(Out()), "hello there\n" + std::to_string(pid) + "\n");
}

TEST_F(DosPrograms, WhatCannotStartAnswersMinusOne) {
  const std::string notExecutable = Script("plain.sh", "#!/bin/sh\nexit 0\n", 0644);
  // Executable, but without a #! line. Some ways to start a program hand such a file to the shell,
  // and this one must refuse it.
  const std::string noInterpreter = Script("text.exe", "echo hello > out\n");
  const std::string badInterpreter = Script("bad.sh", "#!/nonexistent/shell\nexit 0\n");
  for (const std::string& path : {notExecutable, noInterpreter, badInterpreter,
                                  (temp_.path() / "missing").string(), temp_.path().string()}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(SpawnProgram(path, {}), -1);
    EXPECT_EQ(RunProgram(path, {}), -1);
  }
  EXPECT_FALSE(fs::exists(temp_.path() / "out"));
  // To waitpid a process number of -1 means whichever child ends next, so the answer of a failed
  // start must not be waited for like a real one.
  EXPECT_EQ(WaitProgram(-1), -1);
}

TEST_F(DosPrograms, ResolvesOnlyExistingFiles) {
  DriveTable drives{};
  ASSERT_TRUE(MapDrive(drives, 'C', temp_.path().string()));
  Script("tool.exe", "#!/bin/sh\n");
  fs::create_directory(temp_.path() / "DIR");
  EXPECT_EQ(ResolveProgram(drives, C, "C:\\TOOL.EXE"), (temp_.path() / "tool.exe").string());
  // The name has to be complete: no .EXE is added to find tool.exe.
  EXPECT_EQ(ResolveProgram(drives, C, "C:\\TOOL"), std::nullopt);
  EXPECT_EQ(ResolveProgram(drives, C, "C:\\DIR"), std::nullopt);
  EXPECT_EQ(ResolveProgram(drives, C, "D:\\TOOL.EXE"), std::nullopt);
}

TEST(DosTrace, QuotesAndStartLines) {
  EXPECT_EQ(Quoted("C:\\X.ICN"), "\"C:\\X.ICN\"");
  // Control characters and 0x7F become \x with two capital hex digits, so a traced name stays on
  // one line.
  EXPECT_EQ(Quoted("a\nb\x7F"), "\"a\\x0Ab\\x7F\"");
  const std::vector<std::string> args = {"C:\\BIN\\LOOKSEE.EXE", "C:\\ICONS", "two words", ""};
  // The first argument repeats the program and is left out. Quotes go around what has a space or
  // is empty, so the arguments can still be told apart.
  EXPECT_EQ(StartLine("C:\\BIN\\LOOKSEE.EXE", args),
            "START C:\\BIN\\LOOKSEE.EXE C:\\ICONS \"two words\" \"\"");
  // An empty argument list, without even the program's own name, gives just the program.
  EXPECT_EQ(StartLine("C:\\MY ICONS\\X.EXE", std::span<const std::string>{}),
            "START \"C:\\MY ICONS\\X.EXE\"");
}

}  // namespace
}  // namespace palmtop::dos
