// The directory scan: which files the list takes, in which order, under
// which names, up to which limit, and what ends the program.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "gallery/scan.h"
#include "gallery/state.h"
#include "gallery_session.h"
#include "platform/heap.h"

namespace {

using gallerytest::GallerySession;
using gallerytest::Icon;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Tests put files on the drive, name directories and a limit with Config, then scan and compare
// Listed() with full paths in exact order. A test may call Config and ScanIcons repeatedly, since
// each scan replaces the list before it.
class Scan : public GallerySession {};

TEST_F(Scan, DirectoriesAreSplitAtSemicolonsWithNothingTrimmed) {
  Write("A/ONE.ICN", Icon(1));
  Write("B/TWO.ICN", Icon(2));
  Write("THREE.ICN", Icon(3));
  struct Case {
    const char* iconPath;
    std::vector<std::string> listed;
  };
  // The space in "C:\A; C:\B" stays part of the second name, so that entry finds nothing. A
  // directory named twice is listed twice, and "c:\a" keeps its small letters in the result.
  const Case cases[] = {
      {"C:\\A", {"C:\\A\\One.icn"}},
      {"C:\\A\\", {"C:\\A\\One.icn"}},
      {"C:\\A;;C:\\B;", {"C:\\A\\One.icn", "C:\\B\\Two.icn"}},
      {";C:\\B;C:\\A", {"C:\\B\\Two.icn", "C:\\A\\One.icn"}},
      {"C:\\A; C:\\B", {"C:\\A\\One.icn"}},
      {"C:\\A;C:\\A", {"C:\\A\\One.icn", "C:\\A\\One.icn"}},
      {"C:", {"C:\\Three.icn"}},
      {"c:\\a;C:\\NONE;D:\\", {"c:\\a\\One.icn"}},
  };
  for (const Case& c : cases) {
    Config(c.iconPath);
    ScanIcons();
    EXPECT_THAT(Listed(), ElementsAreArray(c.listed)) << c.iconPath;
  }
}

// The expected order is that of the capitalised names: M sorts before the underscore, while the
// small m of the file on the PC would sort after it.
TEST_F(Scan, NamesKeepTheirFirstCharacterAndTheRestTurnsSmall) {
  Write("I/FOO.ICN", Icon(1));
  Write("I/my icon.icn", Icon(2));
  Write("I/_X1.ICN", Icon(3));
  Write("I/9LIVES.ICN", Icon(4));
  Config("C:\\I");
  ScanIcons();
  EXPECT_THAT(Listed(), ElementsAre("C:\\I\\9lives.icn", "C:\\I\\Foo.icn", "C:\\I\\My icon.icn",
                                    "C:\\I\\_x1.icn"));
}

// The rejected names each break one rule: a leading dot, another extension, no extension, twelve
// characters before the dot, bytes outside ASCII, and a directory whose own name matches.
// INNER.ICN shows that the scan does not descend.
TEST_F(Scan, OnlyOrdinaryIconFilesWithDosNamesAreListed) {
  Write("I/GOOD.ICN", Icon(1));
  Write("I/.HIDDEN.ICN", Icon(2));
  Write("I/CALC.ICO", Icon(3));
  Write("I/ICN", Icon(4));
  Write("I/LONGFILENAME.ICN", Icon(5));
  Write("I/caf\xC3\xA9.ICN", Icon(6));
  Write("I/SUB.ICN/INNER.ICN", Icon(7));
  Write("I/READONLY.ICN", Icon(8));
  chmod((drive() / "I/READONLY.ICN").c_str(), 0444);
  Config("C:\\I");
  ScanIcons();
  EXPECT_THAT(Listed(), ElementsAre("C:\\I\\Good.icn", "C:\\I\\Readonly.icn"));
}

// The limit counts across directories: 3 stops inside A, and 6 takes all five of A and then only
// I010 of B.
TEST_F(Scan, TheLimitCutsTheListSilently) {
  Icons("A", 5);
  Icons("B", 2, 10);
  Config("C:\\A;C:\\B", 3);
  ScanIcons();
  EXPECT_THAT(Listed(), ElementsAre("C:\\A\\I000.icn", "C:\\A\\I001.icn", "C:\\A\\I002.icn"));
  Config("C:\\A;C:\\B", 6);
  ScanIcons();
  EXPECT_EQ(IconCount, 6);
  EXPECT_EQ(Listed().back(), "C:\\B\\I010.icn");
}

// Both the 300 files and the limit of 1000 exceed the slots, so IconSlots decides. The last name,
// I255, is the 256th counted from I000.
TEST_F(Scan, TheListNeverGrowsBeyondItsSlots) {
  Icons("A", 300);
  Config("C:\\A", 1000);
  ScanIcons();
  EXPECT_EQ(IconCount, IconSlots);
  EXPECT_EQ(Listed().back(), "C:\\A\\I255.icn");
}

TEST_F(Scan, ADirectoryTooLongForThePatternIsSkipped) {
  // 59 characters fit with "\\*.ICN" in 66 bytes, and 60 ending in "\\".
  std::string base = "C:\\";
  // Five parts of nine characters after "C:\" make 48, and FFFFFFF.XYZ brings it to 59. With six
  // for the pattern and one for the terminator that is 66; one more F makes 67.
  for (char c = 'A'; c <= 'E'; ++c) base += std::string(8, c) + "\\";
  const std::string fits = base + "FFFFFFF.XYZ";
  const std::string tooLong = base + "FFFFFFFF.XYZ";
  ASSERT_EQ(fits.size(), 59u);
  for (const std::string& dir : {fits, tooLong}) {
    std::string host = dir.substr(3);
    std::replace(host.begin(), host.end(), '\\', '/');
    Write(host + "/IN.ICN", Icon(1));
  }
  Write("B/OK.ICN", Icon(3));
  Config(fits + ";" + fits + "\\;" + tooLong + ";C:\\B");
  ScanIcons();
  // The trailing backslash is not doubled in the listed name, and B after the skipped directory
  // shows that the scan goes on.
  EXPECT_THAT(Listed(), ElementsAre(fits + "\\In.icn", fits + "\\In.icn", "C:\\B\\Ok.icn"));
}

TEST_F(Scan, ThousandsOfFilesAndUnreadableDirectories) {
  Icons("MANY", 3000);
  for (int i = 0; i < 500; ++i) Write("MANY/F" + std::to_string(i) + ".TXT", "x");
  Icons("LOCKED", 3, 5000);
  chmod((drive() / "LOCKED").c_str(), 0);
  Config("C:\\LOCKED;C:\\MANY", 200);
  ScanIcons();
  chmod((drive() / "LOCKED").c_str(), 0755);
  // (Run as root, the locked directory is read like any other.)
  EXPECT_EQ(IconCount, 200);
  std::vector<std::string> many;
  for (int i = 0; i < 3000; ++i) {
    const std::string file = gallerytest::IconFile(i);
    many.push_back("C:\\MANY\\" + file.substr(0, file.size() - 4) + ".icn");
  }
  // Sorted as text, because counting order need not be name order once the numbers gain a digit.
  std::sort(many.begin(), many.end());
  // Root also reads the three icons in LOCKED, which leaves 197 places for MANY, so its last entry
  // has index 196. Otherwise MANY fills all 200.
  EXPECT_EQ(Listed().back(), many[geteuid() == 0 ? 196 : 199]) << "DOS gives names in order";
}

TEST_F(Scan, RescanFreesTheOldListAndClampsTheCursor) {
  Icons("A", 20);
  Config("C:\\A");
  ScanIcons();
  // Measured after a first scan, so the list's strings are already counted. The files do not
  // change, so each further scan must end at the same figure.
  const std::size_t heap = platform::HeapInUse();
  for (int i = 0; i < 3; ++i) ScanIcons();
  EXPECT_EQ(platform::HeapInUse(), heap) << "a rescan kept strings of the last one";
  // The cursor stands on the last of 20 icons. Removing numbers 5 to 19 leaves five, so index 19
  // must drop to 4.
  CursorIndex = 19;
  for (int i = 5; i < 20; ++i) {
    std::filesystem::remove(drive() / "A" / gallerytest::IconFile(i));
  }
  RescanIcons();
  EXPECT_EQ(IconCount, 5);
  EXPECT_EQ(CursorIndex, 4);
}

using ScanDeathTest = Scan;

// EXPECT_EXIT runs each scan in a child process, so its exit leaves the test running and the
// parent's list and settings untouched.
TEST_F(ScanDeathTest, WithoutIconPathOrIconsTheProgramEnds) {
  Icons("A", 2);
  // The key is in small letters and does not count as IconPath, so the scan ends as if none were
  // set.
  Write("BIN/MOSAK.CFG", "[Settings]\niconpath=C:\\A\nMAXCONS=9\n");
  LoadConfig("C:\\BIN\\MOSAK.EXE");
  EXPECT_EXIT(ScanIcons(), ::testing::ExitedWithCode(1),
              "^Fatal error: No IconPath under \\[Settings\\] in MOSAK.CFG\n$");
  Config("C:\\EMPTY;C:\\NONE");
  EXPECT_EXIT(ScanIcons(), ::testing::ExitedWithCode(1), "^Fatal error: No icons found\n$");
  // C:\A holds two icons, yet a limit of zero or below lists none and ends the same way as empty
  // directories.
  Config("C:\\A", 0);
  EXPECT_EXIT(ScanIcons(), ::testing::ExitedWithCode(1), "No icons found");
  Config("C:\\A", -5);
  EXPECT_EXIT(ScanIcons(), ::testing::ExitedWithCode(1), "No icons found");
}

}  // namespace
