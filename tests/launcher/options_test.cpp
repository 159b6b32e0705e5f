// The one option reader of the host programs, and the launcher's options
// read through it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "launcher/launcher.h"
#include "palmtop/args.h"

namespace {

using Args = std::vector<std::string>;

// argv for a command line, kept alive with the strings it points into.
struct Argv {
  explicit Argv(Args args) : strings(std::move(args)) {
    // The program name goes in before any pointer is taken: inserting moves the strings, and a
    // short string keeps its characters inside the object, so earlier pointers would dangle. For
    // the same reason do not copy an Argv, as the copy's pointers would refer to the original's
    // strings.
    strings.insert(strings.begin(), "prog");
    for (auto& s : strings) pointers.push_back(s.data());
    pointers.push_back(nullptr);
  }
  // Counts the strings and not the pointers, so the closing null stays outside argc, as in main.
  int argc() const { return static_cast<int>(strings.size()); }
  char** argv() { return pointers.data(); }
  Args strings;
  std::vector<char*> pointers;
};

TEST(CommandLine, BothValueFormsAndInputsAnywhere) {
  Argv a({"in1", "--out", "x", "--scale=3", "in2", "--", "--not-an-option", "--flag"});
  palmtop::CommandLine line(a.argc(), a.argv());
  std::vector<std::string> seen;
  std::string_view v;
  // Next() stops at options only; inputs are collected on the way, and so is everything after
  // "--", even when it looks like an option. Value() takes the next argument for "--out x" and the
  // joined part for "--scale=3". Labels are cut to five characters, hence "--sca".
  while (line.Next()) {
    if (line.Value("--out", v) || line.Value("--scale", v))
      seen.push_back(std::string(line.arg().substr(0, 5)) + "=" + std::string(v));
    else
      seen.emplace_back(line.arg());
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"--out=x", "--sca=3"}));
  std::vector<std::string> inputs;
  for (const auto& p : line.inputs()) inputs.push_back(p.string());
  EXPECT_EQ(inputs, (std::vector<std::string>{"in1", "in2", "--not-an-option", "--flag"}));
}

TEST(CommandLine, FirstInputEndsTheOptionsOfALauncher) {
  struct Case {
    Args args;
    Args options;
    Args rest;
  } cases[] = {
      {{"--a", "prog", "--b", "x"}, {"--a"}, {"prog", "--b", "x"}},
      {{"--a", "--", "--prog", "--b"}, {"--a"}, {"--prog", "--b"}},
      {{"--a", "--b"}, {"--a", "--b"}, {}},
      {{"-", "--a"}, {}, {"-", "--a"}},
  };
  for (const Case& c : cases) {
    Argv a(c.args);
    palmtop::CommandLine line(a.argc(), a.argv(), palmtop::CommandLine::Inputs::End);
    Args options;
    while (line.Next()) options.emplace_back(line.arg());
    Args rest(line.rest().begin(), line.rest().end());
    SCOPED_TRACE(c.args.empty() ? "" : c.args[0]);
    EXPECT_EQ(options, c.options);
    EXPECT_EQ(rest, c.rest);
    EXPECT_TRUE(line.inputs().empty());
  }
}

TEST(CommandLine, AValueOptionAtTheEndIsMissingItsValue) {
  Argv a({"--out"});
  palmtop::CommandLine line(a.argc(), a.argv());
  ASSERT_TRUE(line.Next());
  std::string_view v;
  EXPECT_FALSE(line.Value("--out", v));
  // Value() also returns false for an option of another name, so missing() is what tells a
  // forgotten value from a mismatch.
  EXPECT_TRUE(line.missing());
  EXPECT_FALSE(line.Next());
}

struct Parsed {
  bool ok = false;
  palmtop::LaunchOptions options;
  std::string error;
};

Parsed Parse(Args args) {
  // The argument strings die when this function returns, so the options handed back must own their
  // text and not point into argv.
  Argv a(std::move(args));
  Parsed p;
  p.ok = palmtop::ParseLaunchOptions(a.argc(), a.argv(), p.options, p.error);
  return p;
}

TEST(LaunchOptions, SeparateAndJoinedValuesMeanTheSame) {
  for (const Args& args :
       {Args{"--drive", "c=/tmp", "--model", "95", "--timeout", "5", "--keys", "F1 F2", "--heap",
             "100", "--scale", "2", "--clock", "1995-01-02T15:07:09", "P.EXE", "a", "--b"},
        Args{"--drive=c=/tmp", "--model=95", "--timeout=5", "--keys=F1 F2", "--heap=100",
             "--scale=2", "--clock=1995-01-02T15:07:09", "P.EXE", "a", "--b"}}) {
    Parsed p = Parse(args);
    ASSERT_TRUE(p.ok) << p.error;
    const palmtop::LaunchOptions& o = p.options;
    ASSERT_EQ(o.drives.size(), 1u);
    // The drive was given as a lower-case c and is stored in upper case, which is also how c= and
    // C= are recognised as the same drive.
    EXPECT_EQ(o.drives[0].first, 'C');
    EXPECT_EQ(o.drives[0].second, "/tmp");
    EXPECT_EQ(o.model, palmtop::Model::Hp95);
    EXPECT_EQ(o.timeout, 5);
    EXPECT_EQ(o.keys.tokens.size(), 2u);
    EXPECT_EQ(o.heap, 100);
    EXPECT_EQ(o.scale, 2);
    // Seconds since 1970 with no time zone applied: 9132 days up to 1995-01-02 make 789004800, and
    // 15:07:09 adds 54429.
    EXPECT_EQ(o.clock, 789059229);
    EXPECT_EQ(o.program, "P.EXE");
    // Once P.EXE is found, --b belongs to the program and is not reported as an unknown option.
    EXPECT_EQ(o.arguments, (Args{"a", "--b"}));
  }
}

TEST(LaunchOptions, BadValuesAreRefusedWithTheirReason) {
  struct Case {
    Args args;
    std::string says;
  } cases[] = {
      {{"--headless=yes", "P"}, "unknown option --headless=yes"},
      {{"--drive"}, "--drive needs a value"},
      {{"--drive", "C:/tmp", "P"}, "--drive wants X=DIR"},
      {{"--drive", "c=/a", "--drive=C=/b", "P"}, "drive C: mapped twice"},
      {{"--keys", "F1", "--keys", "F2", "P"}, "only one of --keys and --keys-file"},
      {{"--keys-file", "/", "P"}, "cannot read key file /: it is a directory"},
      {{"--clock", "9999-12-31T23:59:59", "P"},
       "--clock wants a time from 1980-01-01T00:00:00 to 2106-02-07T06:28:15"},
      {{"--clock", "2106-02-07T06:28:16", "P"}, "from 1980-01-01T00:00:00 to"},
      {{"--clock", "1979-12-31T23:59:59", "P"}, "from 1980-01-01T00:00:00 to"},
      {{"--clock", "2026-02-30T00:00:00", "P"}, "--clock: the date 2026-02-30 does not exist"},
      {{"--clock", "2100-02-29T00:00:00", "P"}, "--clock: the date 2100-02-29 does not exist"},
      {{"--clock", "2024-02-29T23:60:00", "P"}, "--clock: the time 23:60:00 does not exist"},
      {{"--clock", "2026-12-23 15:07:09", "P"}, "--clock wants YYYY-MM-DDTHH:MM:SS"},
      {{"--timeout", "86401", "P"}, "--timeout wants a number of seconds from 1 to 86400"},
      {{"--timeout", "0", "P"}, "from 1 to 86400"},
      {{"--heap", "-1", "P"}, "--heap wants a number of bytes"},
      {{"--clipboard", "maybe", "P"}, "--clipboard wants on, off, iret or busy"},
      {{"--headless"}, "no program given"},
  };
  // The dates sit on the edges: 2100 is divisible by 100 but not by 400, so it has no 29 February,
  // while 2024 has one and is refused only for minute 60. 06:28:16 is one second past the latest
  // time.
  for (const Case& c : cases) {
    Parsed p = Parse(c.args);
    SCOPED_TRACE(c.says);
    EXPECT_FALSE(p.ok);
    EXPECT_NE(p.error.find(c.says), std::string::npos) << p.error;
  }
}

TEST(LaunchOptions, ClockReachesTheLastSecondThePalmtopHolds) {
  // The latest time is 4294967295 seconds after 1970, the largest value 32 unsigned bits can hold.
  // Both ends of the range are themselves accepted, as is a timeout of 86400.
  EXPECT_EQ(palmtop::ParseClock("2106-02-07T06:28:15"), palmtop::ClockLatest);
  EXPECT_EQ(palmtop::ParseClock("1980-01-01T00:00:00"), palmtop::ClockEarliest);
  EXPECT_TRUE(Parse({"--timeout", "86400", "P"}).ok);
}

TEST(LaunchOptions, HelpNeedsNoProgram) {
  // --headless alone is refused because no program is given; adding --help lifts that requirement.
  Parsed p = Parse({"--headless", "--help"});
  EXPECT_TRUE(p.ok);
  EXPECT_TRUE(p.options.help);
}

}  // namespace
