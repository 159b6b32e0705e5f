// The key script's grammar and the launcher's option parsing.
#include <gtest/gtest.h>

#include "launcher/keyscript.h"
#include "launcher/launcher.h"

namespace {

using palmtop::ParseKeyScript;
using palmtop::ScriptToken;

// The codes agree with those the window's keys give, such as 0x320D for C-M. A backslash between
// quotes is an ordinary character, not an escape, and a 0x token passes its number through
// unchanged.
TEST(KeyScript, TokensMeanTheirKeyCodes) {
  struct Case {
    const char* token;
    uint16_t code;
    uint8_t port;
  } cases[] = {
      {"F1", 0x3B00, 0},    {"F10", 0x4400, 0},   {"S-F1", 0x5400, 0},   {"S-F10", 0x5D00, 0},
      {"A-F1", 0x6800, 0},  {"A-F10", 0x7100, 0}, {"ESC", 0x011B, 0x01}, {"MENU", 0xC800, 0x7A},
      {"A-Y", 0x1500, 0},   {"A-1", 0x7800, 0},   {"A-9", 0x8000, 0},    {"A-0", 0x8100, 0},
      {"C-A", 0x1E01, 0},   {"C-M", 0x320D, 0},   {"C-Z", 0x2C1A, 0},    {"0xBEEF", 0xBEEF, 0},
      {"\"~\"", 0x297E, 0}, {"\"A\"", 0x1E41, 0}, {"\" \"", 0x3920, 0},  {"\"\\\"", 0x2B5C, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.token);
    auto script = ParseKeyScript(c.token);
    ASSERT_EQ(script.error, "");
    ASSERT_EQ(script.tokens.size(), 1u);
    EXPECT_EQ(script.tokens[0].kind, ScriptToken::Kind::Key);
    EXPECT_EQ(script.tokens[0].code, c.code);
    EXPECT_EQ(script.tokens[0].portCode, c.port);
  }
}

TEST(KeyScript, AltShowsOnlyOnThePortAndShotsNameFiles) {
  auto script = ParseKeyScript("  ALT\tshot:out/a.png\nshot:b.pbm \"ab c\" ");
  ASSERT_EQ(script.error, "");
  // ALT, two shots and four quoted characters make seven, so index 5 is the space between b and c.
  ASSERT_EQ(script.tokens.size(), 7u);
  EXPECT_EQ(script.tokens[0].kind, ScriptToken::Kind::PortOnly);
  EXPECT_EQ(script.tokens[0].portCode, 0x38);
  EXPECT_EQ(script.tokens[1].shotName, "out/a.png");
  EXPECT_EQ(script.tokens[2].shotName, "b.pbm");
  EXPECT_EQ(script.tokens[5].code, 0x3920);
}

// Most entries are one step from a valid token: F keys run from 1 to 10 without a leading zero,
// names are upper case, a raw code has exactly four hex digits, and nothing may follow a closing
// quote.
TEST(KeyScript, MalformedScriptsAreRefused) {
  for (const char* bad :
       {"F0", "F11", "F01", "f1", "S-F", "A-", "A-!", "C-1", "0x12", "0x12345", "0xGGGG", "\"open",
        "\"a\"b", "shot:", "shot:x.gif", "ENTRE", "\"\xe9\""}) {
    SCOPED_TRACE(bad);
    EXPECT_NE(ParseKeyScript(bad).error, "");
  }
  EXPECT_TRUE(ParseKeyScript("").tokens.empty());
}

TEST(LaunchOptions, ClockIsLocalCalendarTime) {
  // The fields count as they stand, with no zone offset: 788918400 for the start of 1995, plus
  // 86400 for one day and 54429 for 15:07:09. The result must not vary with the host's time zone.
  EXPECT_EQ(palmtop::ParseClock("1995-01-02T15:07:09"), 789059229);
  EXPECT_EQ(palmtop::ParseClock("2024-02-29T00:00:00"), 1709164800);
  for (const char* bad : {"2023-02-29T00:00:00", "2026-12-23 15:07:09", "2026-12-23T24:00:00",
                          "26-12-23T15:07:09", "2026-12-23T15:07:09Z", "1979-12-31T23:59:59"})
    EXPECT_FALSE(palmtop::ParseClock(bad)) << bad;
}

}  // namespace
