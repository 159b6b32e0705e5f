// The command table, the frame texts and the default directory, on an
// in-process session.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browser/commands.h"
#include "browser/frame.h"
#include "browser/screen/draw.h"
#include "browser/screen/menu.h"
#include "browser/screen/system.h"
#include "browser/screen/windows.h"
#include "browser/state.h"
#include "support/browser_test.h"

namespace looksee {
namespace {

using browsertest::Ink;
using browsertest::ScriptedSession;
using browsertest::TextShows;

// Each test starts from reset browser state with graphics on and the menus defined. The state is
// global, so it is reset again afterwards to keep one test's mode, paths and greyed items out of
// the next.
class CommandsTest : public testing::Test {
 protected:
  void SetUp() override {
    ResetBrowserState();
    ScrEnterGraphics();
    ScrSelectFont(Font10x11);
    ScrSetFillMask(&HalfTone);
    DefineMenus();
  }
  void TearDown() override { ResetBrowserState(); }
  // Runs the command with Esc for every key it waits for; answers the waits.
  std::size_t Waits(uint16_t code) {
    return s.Run("", [&] { DoCommand(code); }).size();
  }
  ScriptedSession s;
};

TEST_F(CommandsTest, CommandsWhoseConditionFailsDoNothing) {
  // A command could draw without waiting for a key, so the pixels are compared as well as the
  // waits. All codes share this one snapshot, so none may leave a mark.
  palmtop::Framebuffer before = s.pixels();
  // Next and End without a browse; Convert while palmtop icons are viewed;
  // codes without a command.
  for (uint16_t code :
       std::initializer_list<uint16_t>{34, 319, 284, 313, 35, 320, 257, 19,  322, 321,  0,
                                       16, 22,  36,  50,  67, 255, 256, 325, 999, 65535}) {
    EXPECT_EQ(Waits(code), 0u) << code;
    EXPECT_EQ(s.pixels(), before) << code;
  }
}

TEST_F(CommandsTest, EndBrowseEndsABrowseUnderWay) {
  for (uint16_t code : std::initializer_list<uint16_t>{35, 320, 257}) {
    // A browse is imitated by its state alone, a file path and a live Next item, and set up afresh
    // for each code because the one before has cleared it.
    SetPath(BrowseFile, "C:\\ICONS\\A.ICN");
    MenuSetGrey(BrowseMenu, NextItem, 0);
    EXPECT_EQ(Waits(code), 0u);
    EXPECT_TRUE(PathEmpty(BrowseFile)) << code;
    EXPECT_EQ(MenuGrey(BrowseMenu, NextItem), 1);
    EXPECT_EQ(MenuGrey(BrowseMenu, EndItem), 1);
  }
}

TEST_F(CommandsTest, CommandsWithWindowsWaitForTheirKeys) {
  for (uint16_t code : std::initializer_list<uint16_t>{17, 316, 18, 317, 20, 323, 65, 315, 66})
    EXPECT_GE(Waits(code), 1u) << code;
  // Codes 19 and 322 do nothing in CommandsWhoseConditionFailsDoNothing; with palmtop mode off
  // they must open something that waits.
  PalmtopMode = 0;
  EXPECT_GE(Waits(19), 1u);
  EXPECT_GE(Waits(322), 1u);
  // Esc must also have closed the window, not just ended the wait.
  EXPECT_FALSE(ScrWindowIsOpen(AppSlot));
}

TEST_F(CommandsTest, KeyBarAndConvertItemFollowTheMode) {
  PalmtopMode = 0;
  // Here the browse keys are shown and the main keys checked too, and further down the other way
  // round: both texts must follow the mode, whichever is on screen.
  ShowKeyBar(KeyText(BrowseKeys));
  EXPECT_EQ(KeyText(MainKeys).substr(ConvertLabelAt, ConvertLabelLength), "Convert");
  EXPECT_EQ(KeyText(BrowseKeys).substr(ConvertLabelAt, ConvertLabelLength), "Convert");
  EXPECT_EQ(MenuGrey(FileMenu, ConvertItem), 0);
  EXPECT_TRUE(browsertest::KeyBarShows(
      Ink(s.pixels()),
      " Help   File    Dir   Start    Next    End          Convert Colours  Quit "));
  PalmtopMode = 1;
  ShowKeyBar(KeyText(MainKeys));
  // Seven blanks, as long as "Convert", so the labels after it keep their columns.
  EXPECT_EQ(KeyText(BrowseKeys).substr(ConvertLabelAt, ConvertLabelLength), "       ");
  EXPECT_EQ(MenuGrey(FileMenu, ConvertItem), 1);
}

TEST_F(CommandsTest, ANoticeKeepsTheStartAndTheEndOfALongPath) {
  const std::string path = "C:\\PALMTOP\\ICONS\\COLLECTN\\WINDOWS\\APPLE.ICO";  // 43
  std::vector<browsertest::WaitSnapshot> waits =
      s.Run("SPACE", [&] { NoticeBox("ERROR", path, "Invalid icon file"); });
  ASSERT_EQ(waits.size(), 1u);
  // 12 characters from the start, three dots and 21 from the end make 36; the ten between them are
  // dropped.
  EXPECT_TRUE(TextShows(Ink(waits[0].pixels), 180, 80, Font10x11,
                        "C:\\PALMTOP\\I...CTN\\WINDOWS\\APPLE.ICO"));
  EXPECT_TRUE(TextShows(Ink(waits[0].pixels), 180, 100, Font10x11, "Invalid icon file"));
}

TEST_F(CommandsTest, TitleLineCutsTheDirectoryAtFifty) {
  std::string dir = "C:\\" + std::string(48, 'D');  // 51 characters
  ASSERT_TRUE(SetPath(CurrentDir, dir));
  DrawTitleLine();
  // The fixed text takes 31 columns, which leaves 49 of the 80 for the directory, so the last two
  // of its 51 characters are not looked for.
  std::string shown = " LOOKSEE  MOSAK project 2026   " + dir.substr(0, 49);  // 80 on screen
  EXPECT_TRUE(TextShows(Ink(s.pixels()), 0, 1, Font8x8, shown, true));
}

TEST_F(CommandsTest, ProgramDirectoryFromArgumentZero) {
  struct Case {
    const char* program;
    const char* directory;
  };
  // The limit lies between these two: 3 + 35 characters are accepted whole, while 3 + 36 fall back
  // to the drive alone.
  std::string longPath = "C:\\" + std::string(36, 'P') + "\\LOOKSEE.EXE";  // directory of 39
  std::string fitting = "C:\\" + std::string(35, 'P') + "\\LOOKSEE.EXE";   // directory of 38
  // The directory ends before the last separator of either kind, which is dropped; a colon with no
  // separator after it is kept, and a bare name gives an empty directory.
  const Case cases[] = {
      {"C:\\BIN\\LOOKSEE.EXE", "C:\\BIN"},
      {"Z:\\LOOKSEE", "Z:"},
      {"C:/BIN/LOOKSEE.EXE", "C:/BIN"},
      {"C:\\BIN/SUB\\LOOKSEE.EXE", "C:\\BIN/SUB"},
      {"C:LOOKSEE.EXE", "C:"},
      {"LOOKSEE.EXE", ""},
      {"", ""},
      {longPath.c_str(), "C:"},
      {fitting.c_str(), fitting.c_str()},
  };
  for (const Case& c : cases) {
    const char* argv[] = {c.program, nullptr};
    SetDefaultDirectory(1, argv);
    std::string want = c.directory;
    // The table holds the full program path as a marker for this case; the directory expected is
    // its first 38 characters.
    if (want == fitting) want = fitting.substr(0, 38);
    EXPECT_EQ(PathText(CurrentDir), want) << c.program;
  }
  // With a count of 0 the null argument list must not be read, and the directory left by the last
  // case must be cleared.
  SetDefaultDirectory(0, nullptr);
  EXPECT_EQ(PathText(CurrentDir), "");
}

TEST(PathBuffers, RefuseWhatDoesNotFit) {
  PathBuffer path{};
  // 51 characters is the most that fits, with the terminator at index 51. One more is refused, and
  // a refusal leaves the old text whole.
  EXPECT_TRUE(SetPath(path, std::string(51, 'x')));
  EXPECT_FALSE(SetPath(path, std::string(52, 'y')));
  EXPECT_EQ(PathText(path), std::string(51, 'x'));
  EXPECT_FALSE(AppendPath(path, "z"));
  EXPECT_EQ(path[51], '\0');
  ASSERT_TRUE(SetPath(path, "C:\\ICONS"));
  EXPECT_TRUE(AppendPath(path, "\\A.ICN"));
  EXPECT_EQ(PathText(path), "C:\\ICONS\\A.ICN");
  // Every trailing separator of either kind goes, even the one that marks a drive's root.
  EXPECT_EQ(WithoutTrailingSeparator("C:\\ICONS\\/"), "C:\\ICONS");
  EXPECT_EQ(WithoutTrailingSeparator("C:\\"), "C:");
}

}  // namespace
}  // namespace looksee
