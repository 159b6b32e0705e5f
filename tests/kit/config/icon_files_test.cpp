// Where new icons are offered to go by the gallery's MOSAK.CFG, and whole
// writes: what they refuse before touching anything, and what a good one
// leaves.

#include "kit/config/icon_files.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "kit/kit_session.h"

namespace {

namespace fs = std::filesystem;
using kittest::KitSession;

// Checks which directory is offered for new icons and what a whole-file write does to its target.
// Both run on real files under the session's drive. Contents and Temporaries look at the drive
// through the standard library, not through the code under test, so they show what is really left
// there.
class IconFiles : public KitSession {
 protected:
  std::string Contents(const std::string& relative) const {
    std::ifstream in(drive() / relative, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // Searches the whole drive, because a leftover .$$$ file counts wherever it was made.
  int Temporaries() const {
    int count = 0;
    for (const auto& entry : fs::recursive_directory_iterator(drive()))
      if (entry.path().extension() == ".$$$") ++count;
    return count;
  }
};

TEST_F(IconFiles, NewIconsGoToTheFirstIconPathDirectoryOfTheGallerysConfiguration) {
  struct Case {
    const char* besideProgram;  // MOSAK.CFG in C:\APPS, or none
    const char* inBin;          // C:\BIN\MOSAK.CFG, or none
    const char* directory;
  };
  // The first item of the list that is not empty is taken, with its blanks dropped, and a
  // backslash is added unless it ends in one or in a colon. The file beside the program goes
  // before the one in C:\BIN. Without a setting the root of the program's drive is offered.
  const Case cases[] = {
      {"[Settings]\r\nIconPath=C:\\ICONS\r\n", nullptr, "C:\\ICONS\\"},
      {"[Settings]\r\nIconPath= C:\\A\\ ; D:\\B\r\n", nullptr, "C:\\A\\"},
      {"[Settings]\r\nIconPath=D:\r\n", nullptr, "D:"},
      {"[Settings]\r\nIconPath=;; C:\\OTHER;C:\\ICONS\r\n", nullptr, "C:\\OTHER\\"},
      {nullptr, "[Settings]\r\nIconPath=C:\\BINICONS\r\n", "C:\\BINICONS\\"},
      {"[Settings]\r\nIconPath=C:\\MINE\r\n", "[Settings]\r\nIconPath=C:\\BIN\r\n", "C:\\MINE\\"},
      {"[Other]\r\nIconPath=C:\\NOT\r\n", nullptr, "C:\\"},
      {nullptr, nullptr, "C:\\"},
  };
  for (const Case& c : cases) {
    ResetKit();
    // Both directories go, or a case with a null file would find the one written for the case
    // before.
    fs::remove_all(drive() / "APPS");
    fs::remove_all(drive() / "BIN");
    if (c.besideProgram != nullptr) Write("APPS/MOSAK.CFG", c.besideProgram);
    if (c.inBin != nullptr) Write("BIN/MOSAK.CFG", c.inBin);
    EXPECT_EQ(NewIconDirectory("C:\\APPS\\ICNSAVER.EXE"), c.directory)
        << (c.besideProgram ? c.besideProgram : "-") << " / " << (c.inBin ? c.inBin : "-");
  }
  ResetKit();
  EXPECT_EQ(NewIconDirectory("ICNSAVER.EXE"), "") << "no drive of its own to fall back on";
}

TEST_F(IconFiles, AWholeWriteReplacesTheFileAndLeavesNoTemporary) {
  Write("ICONS/CALC.ICN", "old");
  const std::array<uint8_t, 3> bytes = {'n', 'e', 'w'};
  EXPECT_EQ(WriteWholeFile("C:\\ICONS\\CALC.ICN", bytes, "TEST"), WriteDone);
  // No such file exists yet, so this is the creating case; the line above is the replacing one.
  EXPECT_EQ(WriteWholeFile("C:\\ICONS\\NEW.ICN", bytes, "TEST"), WriteDone);
  EXPECT_EQ(Contents("ICONS/CALC.ICN"), "new");
  EXPECT_EQ(Contents("ICONS/NEW.ICN"), "new");
  EXPECT_EQ(Temporaries(), 0);
}

TEST_F(IconFiles, AWholeWriteIsRefusedBeforeAnythingIsWritten) {
  Write("ICONS/LOCKED.ICN", "kept");
  fs::permissions(drive() / "ICONS" / "LOCKED.ICN", fs::perms::owner_read | fs::perms::group_read);
  // A directory that already bears the target's name.
  fs::create_directories(drive() / "ICONS" / "DIR.ICN");
  fs::create_directories(drive() / "SHUT");
  // Read and execute stay, so that is_empty can still list the directory below; without write no
  // file can be made in it.
  fs::permissions(drive() / "SHUT", fs::perms::owner_read | fs::perms::owner_exec);
  const std::array<uint8_t, 3> bytes = {'n', 'e', 'w'};
  for (const char* path :
       {"C:\\ICONS\\LOCKED.ICN", "C:\\ICONS\\DIR.ICN", "C:\\NONE\\NEW.ICN", "C:\\SHUT\\NEW.ICN"})
    EXPECT_EQ(WriteWholeFile(path, bytes, "TEST"), WriteCannotCreate) << path;
  EXPECT_EQ(Contents("ICONS/LOCKED.ICN"), "kept");
  EXPECT_TRUE(fs::is_empty(drive() / "ICONS" / "DIR.ICN"));
  EXPECT_TRUE(fs::is_empty(drive() / "SHUT"));
  EXPECT_EQ(Temporaries(), 0);
  // Gives the owner's rights back, so that nothing later meets a directory it cannot write to.
  fs::permissions(drive() / "SHUT", fs::perms::owner_all);
}

}  // namespace
