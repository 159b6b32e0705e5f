// The browse in process: what StartBrowse, NextBrowse and EndBrowse leave in
// BrowseFile and the Browse menu's grey marks, step by step, a refused file among them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browser/files.h"
#include "browser/screen/menu.h"
#include "browser/state.h"
#include "looksee_icon_fixture.h"
#include "palmtop/dos.h"

namespace {

using namespace icontest;

// The browser's state is global to the process, so it is reset before and after each test. The
// fixture calls the browse functions directly and reads that state between steps, which a picture
// of the screen could not show.
class BrowseStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    looksee::ResetBrowserState();
    // Until C: is mapped to the temporary directory, the paths used below lead nowhere; a failed
    // mapping therefore stops the test here.
    ASSERT_TRUE(palmtop::dos::MapDrive(session_.session().drives, 'C', dir_.path().string()));
    std::filesystem::create_directory(dir_ / "SET");
    looksee::SetPath(looksee::CurrentDir, "C:\\SET");
  }
  void TearDown() override { looksee::ResetBrowserState(); }
  void Icon(const std::string& name) {
    e2e::WriteFile(dir_ / "SET" / name, Bytes(RandomPalmtopImage(1)));
  }
  static bool NextAndEndGrey() {
    return looksee::MenuGrey(looksee::BrowseMenu, looksee::NextItem) == 1 &&
           looksee::MenuGrey(looksee::BrowseMenu, looksee::EndItem) == 1;
  }
  // This is not the negation of NextAndEndGrey: when the two marks disagree both helpers answer
  // false, so a half-updated menu fails either check.
  static bool NextAndEndAvailable() {
    return looksee::MenuGrey(looksee::BrowseMenu, looksee::NextItem) == 0 &&
           looksee::MenuGrey(looksee::BrowseMenu, looksee::EndItem) == 0;
  }
  browsertest::ScriptedSession session_;
  e2e::TempDir dir_;
};

TEST_F(BrowseStateTest, ThreeFilesArmOneAfterTheOtherThenTheBrowseEnds) {
  Icon("B.ICN");
  Icon("c.icn");
  Icon("A.ICN");
  // The script is empty, so a notice would wait for a key that is not there and be counted in
  // Overruns().
  session_.Run("", [&] {
    // Ending a browse that was never started puts the grey marks in a known state.
    looksee::EndBrowse();
    EXPECT_TRUE(NextAndEndGrey());
    looksee::StartBrowse();
    EXPECT_EQ(looksee::PathText(looksee::CurrentIcon), "C:\\SET\\A.ICN");
    // BrowseFile names the file that comes next, not the one on view: it is already B.ICN while
    // A.ICN is shown.
    EXPECT_EQ(looksee::PathText(looksee::BrowseFile), "C:\\SET\\B.ICN");
    EXPECT_TRUE(NextAndEndAvailable());
    looksee::NextBrowse();
    EXPECT_EQ(looksee::PathText(looksee::BrowseFile), "C:\\SET\\C.ICN");
    looksee::NextBrowse();
    EXPECT_EQ(looksee::PathText(looksee::CurrentIcon), "C:\\SET\\C.ICN");
    // An empty BrowseFile is what marks the end. It is cleared in the step that shows the last
    // icon, with no further Next needed.
    EXPECT_TRUE(looksee::PathEmpty(looksee::BrowseFile));
    EXPECT_TRUE(NextAndEndGrey());
  });
  EXPECT_EQ(session_.Overruns(), 0) << "no notice on the way";
}

TEST_F(BrowseStateTest, OneFileLeavesNoBrowse) {
  Icon("ONLY.ICN");
  session_.Run("", [&] {
    looksee::EndBrowse();
    looksee::StartBrowse();
    EXPECT_EQ(looksee::PathText(looksee::CurrentIcon), "C:\\SET\\ONLY.ICN");
    EXPECT_TRUE(looksee::PathEmpty(looksee::BrowseFile));
    EXPECT_TRUE(NextAndEndGrey());
  });
}

TEST_F(BrowseStateTest, NoMatchLeavesABrowseUnderWayAsItWas) {
  Icon("A.ICN");
  Icon("B.ICN");
  Icon("C.ICN");
  std::filesystem::create_directory(dir_ / "NONE");
  // The one SPACE closes the one notice expected, from the second Start.
  const auto waits = session_.Run("SPACE", [&] {
    looksee::StartBrowse();
    looksee::SetPath(looksee::CurrentDir, "C:\\NONE");
    looksee::StartBrowse();  // "No .ICN files in directory"
    EXPECT_EQ(looksee::PathText(looksee::BrowseFile), "C:\\SET\\B.ICN");
    EXPECT_TRUE(NextAndEndAvailable());
    looksee::NextBrowse();  // the browse goes on in its own directory
    EXPECT_EQ(looksee::PathText(looksee::CurrentIcon), "C:\\SET\\B.ICN");
    EXPECT_EQ(looksee::PathText(looksee::BrowseFile), "C:\\SET\\C.ICN");
  });
  // The count must hold before waits[0] is read.
  ASSERT_EQ(waits.size(), 1u);
  EXPECT_TRUE(browsertest::TextShows(browsertest::Ink(waits[0].pixels), 180, 100, 0x0A0B,
                                     "No .ICN files in directory"));
}

TEST_F(BrowseStateTest, RefusedFileIsSteppedPastWhereverItStands) {
  struct Case {
    std::vector<std::string> names;  // "!" before a name: a refused file
    std::string shown;               // CurrentIcon after Start
    std::string armed;               // BrowseFile after Start; empty: no browse
    std::string armedNext;           // BrowseFile after one Next, when Start armed one
  };
  // In the second row Start shows A.ICN and arms B.ICN without finding it bad; Next then reports
  // it and arms C.ICN. In the first row Start itself meets the bad file, so nothing is shown, but
  // B.ICN is armed.
  const Case cases[] = {
      {{"!A.ICN", "B.ICN", "C.ICN"}, "", "C:\\SET\\B.ICN", "C:\\SET\\C.ICN"},
      {{"A.ICN", "!B.ICN", "C.ICN"}, "C:\\SET\\A.ICN", "C:\\SET\\B.ICN", "C:\\SET\\C.ICN"},
      {{"A.ICN", "!B.ICN"}, "C:\\SET\\A.ICN", "C:\\SET\\B.ICN", ""},  // refused last: ends
      {{"!A.ICN"}, "", "", ""},  // the only one: no browse remains
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.names[0] + " and " + std::to_string(c.names.size() - 1) + " more");
    // Files left from the case before would join the search and change its order.
    std::filesystem::remove_all(dir_ / "SET");
    std::filesystem::create_directory(dir_ / "SET");
    for (const std::string& name : c.names) {
      if (name[0] == '!')
        e2e::WriteFile(dir_ / "SET" / name.substr(1), std::string(150, '\0'));
      else
        Icon(name);
    }
    // A refused first file leaves CurrentIcon as it was, so without this the path from the case
    // before would still be there.
    looksee::ClearPath(looksee::CurrentIcon);
    const auto waits = session_.Run("SPACE", [&] {
      looksee::EndBrowse();
      looksee::StartBrowse();
      EXPECT_EQ(looksee::PathText(looksee::CurrentIcon), c.shown);
      EXPECT_EQ(looksee::PathText(looksee::BrowseFile), c.armed);
      EXPECT_EQ(NextAndEndAvailable(), !c.armed.empty());
      // This leaves the lambda only; the count of notices below is still checked.
      if (c.armed.empty()) return;
      looksee::NextBrowse();
      EXPECT_EQ(looksee::PathText(looksee::BrowseFile), c.armedNext);
      EXPECT_EQ(NextAndEndAvailable(), !c.armedNext.empty());
    });
    EXPECT_EQ(waits.size(), 1u) << "one notice for the one refused file";
    EXPECT_EQ(session_.Overruns(), 0);
  }
}

}  // namespace
