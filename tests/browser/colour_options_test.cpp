// The Colours dialog (F9): an accepted change redraws the Windows icon on
// view under the new options and stays in force; a cancelled one changes
// nothing; with no Windows icon on view the change is only recorded.

#include <gtest/gtest.h>

#include "looksee_icon_fixture.h"

namespace {

using browsertest::Drive;
using namespace icontest;

// Each key ends in a blank, so the result can be joined to the next key; a count of 0 gives an
// empty string.
std::string Tabs(int count) {
  std::string keys;
  for (int k = 0; k < count; ++k) keys += "TAB ";
  return keys;
}

// PAINT.ICO is the icon on view when options change. ZEBRA.ICO has other pixels and is opened
// afterwards, to tell which options are in force.
class ColourOptionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pixels_ = RandomWindowsPixels(21);
    other_ = RandomWindowsPixels(22);
    e2e::WriteFile(drive_.root() / "ICONS" / "PAINT.ICO", Bytes(pixels_));
    e2e::WriteFile(drive_.root() / "ICONS" / "ZEBRA.ICO", Bytes(other_));
  }
  e2e::RunResult Run(const std::string& keys) { return drive_.Run(keys, {"C:\\ICONS"}); }
  std::string Shot(const std::string& name) { return drive_.ShotToken(name) + " "; }
  Drive drive_;
  WindowsPixels pixels_, other_;
};

TEST_F(ColourOptionsTest, AcceptedOptionsRedrawTheIconOnView) {
  struct Case {
    const char* what;
    std::string keys;  // in the dialog, before F10
    icons::ConversionOptions options;
  };
  // These are the options expected from each row's keys. They start from the defaults, in which
  // colour 0 is selected, so redOnly has to clear that one before it sets colour 9.
  icons::ConversionOptions background, reverse, both, all, redOnly;
  background.blackBackground = 1;
  reverse.reverseVideo = 1;
  both.blackBackground = both.reverseVideo = 1;
  for (auto& colour : all.colours) colour.selected = 1;
  redOnly.colours[0].selected = 0;
  redOnly.colours[9].selected = 1;
  // The first TAB passes over colour 0, which is selected already and would be cleared by a SPACE.
  // The loop then marks colours 1 to 15.
  std::string everyColour = "TAB ";
  for (int k = 1; k < 16; ++k) everyColour += "SPACE TAB ";
  // The dialog opens on colour 0. Sixteen TABs pass the colours 0 to 15 and land on Background,
  // and one more lands on Reverse video.
  const Case cases[] = {
      {"Background", Tabs(16) + "SPACE ", background},
      {"Reverse video", Tabs(17) + "SPACE ", reverse},
      {"both", Tabs(16) + "SPACE TAB SPACE ", both},
      {"every colour", everyColour, all},
      {"red instead of black", "SPACE " + Tabs(9) + "SPACE ", redOnly},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case is a run of its own and begins with the default options. The first F10 accepts the
    // dialog and the last one quits.
    const e2e::RunResult run =
        Run(OpenKeys("PAINT.ICO") + "F9 " + c.keys + "F10 " + Shot("after.pbm") + "F10");
    ASSERT_EQ(run.status, 0) << run.err;
    ExpectShown(drive_.Shot("after.pbm"), Converted(pixels_, c.options), "PAINT.ICO", true);
  }
}

TEST_F(ColourOptionsTest, OptionsStayInForceForTheNextIcon) {
  icons::ConversionOptions reverse;
  reverse.reverseVideo = 1;
  // The dialog is not opened again for ZEBRA.ICO, so its reversed picture can come only from the
  // options accepted for PAINT.ICO.
  const e2e::RunResult run = Run(OpenKeys("PAINT.ICO") + "F9 " + Tabs(17) + "SPACE F10 F2 " +
                                 "\"ZEBRA.ICO\" ENTER " + Shot("next.pbm") + "F10");
  ASSERT_EQ(run.status, 0) << run.err;
  ExpectShown(drive_.Shot("next.pbm"), Converted(other_, reverse), "ZEBRA.ICO", true);
}

TEST_F(ColourOptionsTest, CancelledChangesChangeNothing) {
  // F9, which opens the dialog, also cancels it.
  for (const char* cancel : {"ESC", "F9"}) {
    SCOPED_TRACE(cancel);
    // The keys clear colour 0 and select colour 1 before the cancel. ZEBRA.ICO, opened next, would
    // show it if either change had been kept.
    const e2e::RunResult run =
        Run(OpenKeys("PAINT.ICO") + Shot("before.pbm") + "F9 SPACE TAB SPACE " + cancel + " " +
            Shot("cancelled.pbm") + "F2 \"ZEBRA.ICO\" ENTER " + Shot("next.pbm") + "F10");
    ASSERT_EQ(run.status, 0) << run.err;
    // Only the key bar differs: it now carries the Convert label.
    EXPECT_EQ(e2e::FirstDifference(drive_.Shot("before.pbm"), drive_.Shot("cancelled.pbm"), 0, 0,
                                   639, 189),
              "");
    ExpectShown(drive_.Shot("next.pbm"), Converted(other_), "ZEBRA.ICO", true);
  }
}

TEST_F(ColourOptionsTest, WithoutAWindowsIconOnViewTheChangeIsRecorded) {
  e2e::WriteFile(drive_.root() / "ICONS" / "CALC.ICN", Bytes(RandomPalmtopImage(23)));
  icons::ConversionOptions background;
  background.blackBackground = 1;
  // The first dialog is accepted with no icon on view, the second with a palmtop icon, and both
  // bring the notice. Only the second changes an option; PAINT.ICO, opened last, must be converted
  // with it.
  const e2e::RunResult run =
      Run("SPACE F9 F10 " + Shot("no-icon.pbm") + "SPACE F2 \"CALC.ICN\" ENTER F9 " + Tabs(16) +
          "SPACE F10 " + Shot("palmtop.pbm") + "SPACE F2 \"PAINT.ICO\" ENTER " +
          Shot("windows.pbm") + "F10");
  ASSERT_EQ(run.status, 0) << run.err;
  ExpectNotice(drive_.Shot("no-icon.pbm"), "", "Colour selections recorded", "");
  ExpectNotice(drive_.Shot("palmtop.pbm"), "", "Colour selections recorded", "");
  ExpectShown(drive_.Shot("windows.pbm"), Converted(pixels_, background), "PAINT.ICO", true);
}

}  // namespace
