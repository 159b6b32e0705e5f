// Labels with a hotkey mark: the mark left out, its character underlined,
// 13h as a literal '&', and labels too long or oddly marked drawn safely.

#include "kit/graphics/hotkey.h"

#include <gtest/gtest.h>

#include <string>

#include "kit/graphics/graphics.h"
#include "kit/windows/ui_session.h"

namespace {

using kittest::SameScreen;
using kittest::UiSession;

// Draws marked labels and checks them against the same picture made by hand from plain text and a
// line, or counts the ink where the underline should be. Both drawings go to the one session
// screen, so it is cleared before the second.
class Hotkeys : public UiSession {};

TEST_F(Hotkeys, TheMarkIsLeftOutAndItsCharacterUnderlined) {
  Clear();
  DrawHotkeyText(100, 50, RuleCell, Font10x11, "Sa&ve");
  const auto drawn = Snapshot();
  Clear();
  DrawTextFn(100, 50, RuleCell, Font10x11, "Save");
  // The "v" is cell 2 of 10-pixel cells, so the line runs from 100 + 20 = 120 to 129, just below
  // the 11 rows of text.
  GrLine(120, 61, 129, 61);
  EXPECT_TRUE(SameScreen(drawn, Snapshot()));
  EXPECT_EQ(HotkeyTextWidth(Font10x11, "Sa&ve"), 40);
  EXPECT_EQ(HotkeyTextWidth(Font10x11, "a&&b"), 30) << "one '&' less however many";
  EXPECT_EQ(HotkeyTextWidth(Font8x8, "plain"), 40);
}

TEST_F(Hotkeys, Character13hIsALiteralAmpersandAndNoMark) {
  Clear();
  DrawHotkeyText(10, 10, RuleCell, Font8x8,
                 "A\x13"
                 "B&C");
  const auto drawn = Snapshot();
  Clear();
  DrawTextFn(10, 10, RuleCell, Font8x8, "A&BC");
  // The 13h takes up a cell, so "C" is cell 3 and its line starts at 10 + 24 = 34.
  GrLine(34, 18, 41, 18);
  EXPECT_TRUE(SameScreen(drawn, Snapshot()));
}

TEST_F(Hotkeys, OddLabelsDrawSafely) {
  Clear();
  DrawHotkeyText(10, 10, RuleCell, Font8x8, std::string(80, 'x'));
  EXPECT_EQ(Ink(0, 0, 639, 199), 0) << "longer than 79 characters: not drawn";
  DrawHotkeyText(10, 10, RuleCell, Font8x8, std::string(79, 'x'));
  EXPECT_GT(Ink(10, 10, 639, 17), 0);
  Clear();
  DrawHotkeyText(10, 10, RuleCell, Font8x8, "End&");
  EXPECT_EQ(Ink(34, 18, 41, 18), 8) << "a final '&' underlines the cell after the text";
  DrawHotkeyText(10, 30, RuleCell, Font8x8, "");
  DrawHotkeyText(10, 30, RuleCell, Font8x8, "&");
  EXPECT_EQ(Ink(10, 38, 17, 38), 8);
}

}  // namespace
