// The name typed in Save as, made into the file written: into the offered
// directory when bare, in capitals, with ".ICN" when it has no extension.

#include <gtest/gtest.h>

#include "editor/screen.h"
#include "editor/storage.h"

namespace {

TEST(IconFileNameTest, TypedNamesBecomeIconFiles) {
  struct Case {
    const char* typed;
    const char* directory;
    const char* name;
  };
  const Case cases[] = {
      {"new", "C:\\ICONS\\", "C:\\ICONS\\NEW.ICN"},
      {"  Robot.icn ", "C:\\ICONS\\", "C:\\ICONS\\ROBOT.ICN"},
      {"pic.bmp", "C:\\ICONS\\", "C:\\ICONS\\PIC.BMP"},
      {"D:\\OTHER\\CAT", "C:\\ICONS\\", "D:\\OTHER\\CAT.ICN"},
      {"c:dog", "C:\\ICONS\\", "C:DOG.ICN"},
      {"\\TOP", "C:\\ICONS\\", "\\TOP.ICN"},
      {"C:\\ICONS\\", "C:\\ICONS\\", "C:\\ICONS\\"},  // a directory: the write refuses it
      {"new", "", "NEW.ICN"},
      {"   ", "C:\\ICONS\\", ""},
      {"", "D:\\", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IconFileName(c.typed, c.directory), c.name) << '"' << c.typed << '"';
}

TEST(IconFileNameTest, SamePathIgnoresCaseAndSlashKind) {
  EXPECT_TRUE(SamePath("C:\\ICONS\\BAD.ICN", "c:/icons/bad.icn"));
  EXPECT_FALSE(SamePath("C:\\ICONS\\BAD.ICN", "C:\\ICONS\\BAD.IC"));
  EXPECT_FALSE(SamePath("C:\\ICONS\\BAD.ICN", "D:\\ICONS\\BAD.ICN"));
  EXPECT_EQ(DirectoryPrefix("C:\\ICONS\\CALC.ICN"), "C:\\ICONS\\");
  EXPECT_EQ(DirectoryPrefix("C:CALC.ICN"), "C:");
  EXPECT_EQ(DirectoryPrefix("CALC.ICN"), "");
}

TEST(ShortPathTest, LongPathsKeepBothEnds) {
  EXPECT_EQ(ShortPath("C:\\ICONS\\CALC.ICN", 48), "C:\\ICONS\\CALC.ICN");
  const std::string cut = ShortPath("C:\\A VERY\\LONG\\PATH OF\\MANY\\DIRS\\AND\\A\\NAME.ICN", 20);
  EXPECT_EQ(cut.size(), 20u);
  EXPECT_EQ(cut.substr(0, 8), "C:\\A VER");
  EXPECT_EQ(cut.substr(8, 3), "...");
  EXPECT_EQ(cut.substr(11), "\\NAME.ICN");
}

}  // namespace
