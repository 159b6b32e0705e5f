// End-to-end tests of the launcher with a small key-echo program: options,
// exit statuses, the key script's delivery rule, screenshots, and two
// programs sharing one session.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/e2e.h"

namespace {

using e2e::RunPalmtop;
using ::testing::AnyOf;
using Args = std::vector<std::string>;

// Runs keyecho headless with the given key script and extra arguments.
e2e::RunResult Echo(const std::string& keys, Args options = {}, Args programArgs = {}) {
  // The launcher's own options must stand before the program's path, because its first argument
  // that is not an option ends option reading. Whatever follows the path belongs to keyecho, so
  // options and programArgs go on different sides of it.
  Args a{"--headless", "--keys", keys};
  a.insert(a.end(), options.begin(), options.end());
  a.push_back(e2e::Bin("keyecho"));
  a.insert(a.end(), programArgs.begin(), programArgs.end());
  return RunPalmtop(a);
}

// The KEY/PORT/CHILD lines the program printed, in order.
std::vector<std::string> Events(const std::string& out) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // Splits at newlines and keeps lines that begin with one of the prefixes, so ARG, ENV and
  // LAUNCHER lines are dropped. A last line without a newline still counts: end becomes
  // out.size(), and start then moves past it and ends the loop. Empty output gives an empty list.
  while (start < out.size()) {
    std::size_t end = out.find('\n', start);
    if (end == std::string::npos) end = out.size();
    std::string line = out.substr(start, end - start);
    for (const char* p : {"KEY ", "PORT ", "CHILD ", "ALLOC ", "LOADER ", "START "})
      if (line.rfind(p, 0) == 0) lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

TEST(Launcher, BadInvocationsSayWhatIsWrongAndExit125) {
  e2e::TempDir tmp;
  struct Case {
    Args args;
    std::string says;
  } cases[] = {
      {{"--frobnicate", e2e::Bin("keyecho")}, "unknown option"},
      {{"--keys", "F11", e2e::Bin("keyecho")}, "unknown key token"},
      {{"--keys", "\"open", e2e::Bin("keyecho")}, "unterminated"},
      {{"--keys-file", (tmp / "absent.txt").string(), e2e::Bin("keyecho")}, "cannot read key file"},
      {{"--drive", "C=" + (tmp / "absent").string(), e2e::Bin("keyecho")}, "no such directory"},
      {{"--screenshot", "out.gif", e2e::Bin("keyecho")}, ".png or .pbm"},
      {{"--model", "300", e2e::Bin("keyecho")}, "--model"},
      {{"--clock", "2026-13-01T00:00:00", e2e::Bin("keyecho")}, "--clock"},
      {{"--clock", "9999-01-01T00:00:00", e2e::Bin("keyecho")}, "2106-02-07T06:28:15"},
      {{"--keys-file", tmp.path().string(), e2e::Bin("keyecho")}, "it is a directory"},
      {{"--timeout", "100000", e2e::Bin("keyecho")}, "from 1 to 86400"},
      {{(tmp / "absent-program").string()}, "program not found"},
      {{"--drive", "C=" + tmp.path().string(), "C:\\NOPE.EXE"}, "program not found"},
      {{}, "no program"},
  };
  // The row without arguments leaves just --headless, which must be refused for want of a program.
  // The absent paths lie under tmp, where this test creates nothing, so they cannot exist by
  // chance.
  for (const Case& c : cases) {
    Args a{"--headless"};
    a.insert(a.end(), c.args.begin(), c.args.end());
    e2e::RunResult r = RunPalmtop(a);
    SCOPED_TRACE(c.says);
    EXPECT_EQ(r.status, 125);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    // Exactly one newline: the reason is a single line, with no usage text or second message
    // around it.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
}

TEST(Launcher, DeliversEveryKindOfToken) {
  // The backslash in the quoted text is an ordinary character and does not escape the quote after
  // it. The quoted part is therefore five keys, x, B, space, 1 and backslash, and 0x1234 stands
  // outside it as a raw key code.
  e2e::RunResult r = Echo(
      "F1 S-F10 A-F10 A-Y A-1 A-0 C-M \"xB 1\\\" 0x1234 ENTER ESC TAB S-TAB "
      "BKSP SPACE UP DOWN LEFT RIGHT HOME END PGUP PGDN INS DEL MENU CUT COPY "
      "PASTE \"q\"");
  EXPECT_EQ(r.status, 0) << r.err;
  // Each code holds the BIOS scan code in the high byte and the character in the low byte: x is
  // 2D78, scan code 2D with character 78, while F1 is 3B00, having no character. The list follows
  // script order, so a lost, doubled or swapped key fails the comparison.
  std::vector<std::string> want = {
      "START Z:\\keyecho", "KEY 3B00", "KEY 5D00", "KEY 7100", "KEY 1500", "KEY 7800", "KEY 8100",
      "KEY 320D",          "KEY 2D78", "KEY 3042", "KEY 3920", "KEY 0231", "KEY 2B5C", "KEY 1234",
      "KEY 1C0D",          "KEY 011B", "KEY 0F09", "KEY 0F00", "KEY 0E08", "KEY 3920", "KEY 4800",
      "KEY 5000",          "KEY 4B00", "KEY 4D00", "KEY 4700", "KEY 4F00", "KEY 4900", "KEY 5100",
      "KEY 5200",          "KEY 5300", "KEY C800", "KEY D400", "KEY D500", "KEY D600", "KEY 1071"};
  EXPECT_EQ(Events(r.out), want);
}

// The program's own status passes through cut to eight bits, so -1 becomes 255. The other endings
// have codes of their own: 124, 126, and 128 plus the signal number for a crash, so that SIGSEGV,
// 11, gives 139.
TEST(Launcher, ExitStatuses) {
  EXPECT_EQ(Echo("\"q\"", {}, {"--status", "7"}).status, 7);
  EXPECT_EQ(Echo("\"q\"", {}, {"--status", "-1"}).status, 255);  // the palmtop's -1
  EXPECT_EQ(Echo("F1 F2").status, 124);                          // script out while waiting
  // A crash: a segmentation fault, which AddressSanitizer turns into an abort.
  EXPECT_THAT(Echo("\"c\"").status, AnyOf(128 + SIGSEGV, 128 + SIGABRT));
  EXPECT_EQ(Echo("\"s\"", {"--timeout", "1"}).status, 126);  // neither exits nor waits
}

// With --std the four palmtop keys give no KEY line, and they must not block the keys behind them:
// F1 arrives from between CUT and COPY, and the closing q still ends the run with 0.
TEST(Launcher, StandardReadPassesOverPalmtopKeys) {
  e2e::RunResult r = Echo("MENU CUT F1 COPY PASTE \"q\"", {}, {"--std"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(Events(r.out), (std::vector<std::string>{"START Z:\\keyecho", "KEY 3B00", "KEY 1071"}));
}

// The port shows a scripted key for three reads; while it is held a check
// delivers nothing new, so a polling program sees the port first.
TEST(Launcher, PortHoldsAScriptedKeyForThreeReads) {
  struct Case {
    std::string keys;
    Args args;
    std::vector<std::string> events;
  } cases[] = {
      {"MENU F1 \"q\"", {"--poll"}, {"KEY C800", "PORT 7A", "KEY 3B00", "KEY 1071"}},
      {"MENU F1 \"q\"", {"--poll", "--std"}, {"PORT 7A", "KEY 3B00", "KEY 1071"}},
      {"ALT F1 \"q\"", {"--poll"}, {"PORT 38", "KEY 3B00", "KEY 1071"}},
      {"ESC \"q\"", {"--poll"}, {"KEY 011B", "PORT 01", "KEY 1071"}},
      // A program asleep in the BIOS never sees Alt.
      {"ALT F1 \"q\"", {}, {"KEY 3B00", "KEY 1071"}},
  };
  // The first two rows differ only in --std: MENU's C800 then disappears from the keys, yet 7A
  // still shows at the port, which the standard read does not filter. ALT alone gives no key code,
  // so only a polling program notices it, as 38.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    e2e::RunResult r = Echo(c.keys, {}, c.args);
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<std::string> got = Events(r.out);
    got.erase(got.begin());  // START
    EXPECT_EQ(got, c.events);
  }
}

TEST(Launcher, ShotsSeeTheScreenAsTheProgramLeftItWhenItBeganToWait) {
  e2e::TempDir tmp;
  std::string a = (tmp / "a.pbm").string(), b = (tmp / "b.png").string();
  std::string end = (tmp / "end.pbm").string();
  // The script has no q, so after F2 the program waits with no keys left and the run ends with
  // 124. The --screenshot picture must be written even then, and it shows what F2 printed.
  e2e::RunResult r = Echo("shot:" + a + " F1 shot:" + b + " F2", {"--screenshot", end});
  EXPECT_EQ(r.status, 124) << r.err;
  e2e::Picture before = e2e::ReadPicture(a), after = e2e::ReadPicture(b),
               last = e2e::ReadPicture(end);
  ASSERT_EQ(before.width, 640);
  ASSERT_EQ(before.height, 200);
  ASSERT_EQ(after.width, 640);
  // Line 1 (y 13..23) holds "KEY 3B00" only after F1 was read.
  EXPECT_EQ(before.CountInk(0, 13, 639, 23), 0);
  EXPECT_GT(after.CountInk(0, 13, 639, 23), 0);
  EXPECT_GT(before.CountInk(0, 2, 639, 12), 0);  // the title
  EXPECT_GT(last.CountInk(0, 24, 639, 34), 0);   // "KEY 3C00"
}

TEST(Launcher, TwoProgramsShareScreenAndKeyboard) {
  e2e::RunResult r = Echo("F2 F5 \"q\" F6 \"q\"", {}, {"--child", "Z:\\keyecho", "--status", "3"});
  EXPECT_EQ(r.status, 0) << r.err;
  // After F2 the second program starts and takes the keys: F5 and the first q are its own. It ends
  // with 3, reported as CHILD 3, and the first program then reads F6 and the second q. The run's
  // status is the first program's 0, not the child's 3.
  std::vector<std::string> want = {"START Z:\\keyecho", "KEY 3C00", "START Z:\\keyecho",
                                   "KEY 3F00",          "KEY 1071", "CHILD 3",
                                   "KEY 4000",          "KEY 1071"};
  EXPECT_EQ(Events(r.out), want);
}

TEST(Launcher, ArgumentsReachTheProgramVerbatim) {
  Args odd = {"two words", "'quoted'", "a;b", "$(touch /tmp/x)", "..\\..", ""};
  e2e::RunResult r = Echo("\"q\"", {}, odd);
  // The newline in the search pins the end of the argument, so one that was split or extended does
  // not match. For the empty argument the text sought is "ARG " directly followed by a newline,
  // which shows that it was passed on and not dropped.
  for (const std::string& a : odd) EXPECT_NE(r.out.find("ARG " + a + "\n"), std::string::npos) << a;
}

TEST(Launcher, HeapLimitMakesAllocationsFail) {
  // The same request of 200 is made under both limits. It fails under 100 and succeeds under 300,
  // so the failure comes from --heap and not from the request itself.
  EXPECT_NE(Echo("\"a\" \"q\"", {"--heap", "100"}, {"--alloc", "200"}).out.find("ALLOC none"),
            std::string::npos);
  EXPECT_NE(Echo("\"a\" \"q\"", {"--heap", "300"}, {"--alloc", "200"}).out.find("ALLOC ok"),
            std::string::npos);
}

TEST(Launcher, LoaderMakesTheServiceResident) {
  e2e::TempDir tmp;
  std::string before = (tmp / "before.pbm").string(), after = (tmp / "after.pbm").string();
  std::string trace = (tmp / "trace.txt").string();
  // Starts without the service, so the first shot must be blank over the whole screen. F2, read
  // between the two shots, is what puts ink on the second one.
  e2e::RunResult r = Echo("shot:" + before + " F2 shot:" + after + " \"q\"",
                          {"--no-cgagraph", "--trace", trace}, {"--loader"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("ENV CGAGRAPH=Z:\\cgagraph"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("LOADER 0"), std::string::npos) << r.out;
  EXPECT_EQ(e2e::ReadPicture(before).CountInk(0, 0, 639, 199), 0);
  EXPECT_GT(e2e::ReadPicture(after).CountInk(0, 0, 639, 199), 0);
  // The pictures cannot tell how the drawing was reached. The trace can: it must show the service
  // staying resident and keyecho itself calling INT 5F.
  std::string log = e2e::ReadFile(trace);
  EXPECT_NE(log.find("CGAGRAPH resident"), std::string::npos) << log;
  EXPECT_NE(log.find("keyecho INT 5F AX=0006"), std::string::npos) << log;
}

TEST(Launcher, ProgramOnAMappedDriveKeepsItsDosPath) {
  e2e::TempDir tmp;
  std::filesystem::create_directories(tmp / "c/bin");
  // The file on disk is in lower case while the command line asks for \BIN\ECHO.EXE, so the lookup
  // has to ignore case, also between drive C and c:. The program must still be told its path
  // exactly as it was typed.
  std::filesystem::copy_file(e2e::Bin("keyecho"), tmp / "c/bin/echo.exe");
  e2e::RunResult r = RunPalmtop({"--headless", "--keys", "\"q\"", "--drive",
                                 "C=" + (tmp / "c").string(), "c:\\BIN\\ECHO.EXE"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("START c:\\BIN\\ECHO.EXE"), std::string::npos) << r.out;
}

// Sets or removes environment variables for the life of the object.
class Environment {
 public:
  // A null value removes the variable. List each name once: the old values are put back in the
  // order given, so A going from 0 to 1 and then 2 would save 0 and 1 and be left at 1.
  Environment(std::vector<std::pair<std::string, const char*>> values) {
    for (const auto& [name, value] : values) {
      const char* old = std::getenv(name.c_str());
      // The old value is copied into a string at once, because a later setenv or unsetenv may
      // invalidate the pointer getenv returned. An empty optional means the variable was unset,
      // which differs from set to an empty string.
      saved_.emplace_back(name, old == nullptr ? std::optional<std::string>() : old);
      if (value == nullptr)
        unsetenv(name.c_str());
      else
        setenv(name.c_str(), value, 1);
    }
  }
  ~Environment() {
    for (const auto& [name, value] : saved_) {
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    }
  }
  // Not copyable, since a second object would restore the same variables again at the end of its
  // own life.
  Environment(const Environment&) = delete;
  Environment& operator=(const Environment&) = delete;

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(Launcher, WithoutADisplayItSaysItRunsHeadlessAndHowToGiveKeys) {
  Environment none({{"DISPLAY", nullptr}, {"WAYLAND_DISPLAY", nullptr}});
  e2e::RunResult r = RunPalmtop({e2e::Bin("keyecho")});
  // No keys were given, so keyecho waits with an empty script and the run ends with 124, the same
  // as when a script runs out.
  EXPECT_EQ(r.status, 124);
  for (const char* says : {"no display found", "runs headless", "--keys", "--screenshot", "shot:"})
    EXPECT_NE(r.err.find(says), std::string::npos) << says << " missing from: " << r.err;
  // Asked for, headless is quiet.
  r = RunPalmtop({"--headless", e2e::Bin("keyecho")});
  EXPECT_EQ(r.status, 124);
  EXPECT_EQ(r.err, "");
  // With keys it runs them as headless runs do.
  r = RunPalmtop({"--keys", "\"q\"", e2e::Bin("keyecho")});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("KEY 1071"), std::string::npos) << r.out;
}

TEST(Launcher, AHeadlessRunNeverLoadsTheWindowsLibraries) {
  e2e::RunResult r = Echo("\"m\" \"q\"");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("LAUNCHER SDL none"), std::string::npos) << r.out;
}

// The PNG writer is a module: a run loads libpng with its first PNG
// screenshot, not before, and not for a PBM.
TEST(Launcher, OnlyAPngScreenshotLoadsLibpng) {
  e2e::TempDir tmp;
  const std::string first = (tmp / "first.pbm").string(), png = (tmp / "same.png").string(),
                    pbm = (tmp / "same.pbm").string();
  // Each "m" makes keyecho report once whether the launcher has libpng loaded: at the start, after
  // a PBM shot, and after a PNG shot. The last two shots have no key between them, so both show
  // the same screen.
  e2e::RunResult r =
      Echo("\"m\" shot:" + first + " \"m\" shot:" + png + " shot:" + pbm + " \"m\" \"q\"");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  std::vector<std::string> loaded;
  for (std::size_t at = r.out.find("LAUNCHER PNG "); at != std::string::npos;
       at = r.out.find("LAUNCHER PNG ", at + 1))
    loaded.push_back(r.out.substr(at, r.out.find('\n', at) - at));
  EXPECT_EQ(loaded, (std::vector<std::string>{"LAUNCHER PNG none", "LAUNCHER PNG none",
                                              "LAUNCHER PNG loaded"}));
  const e2e::Picture fromPng = e2e::ReadPicture(png), fromPbm = e2e::ReadPicture(pbm);
  ASSERT_FALSE(fromPng.empty());
  // Two blank pictures would also compare equal, so ink is required before the comparison means
  // anything.
  EXPECT_GT(fromPng.CountInk(0, 13, 639, 34), 0) << "keyecho wrote no key lines";
  EXPECT_EQ(e2e::FirstDifference(fromPng, fromPbm), "");
}

// Runs keyecho under `launcher` with the keys and, unless the keys take it,
// --screenshot `file`.
e2e::RunResult EchoShot(const std::string& launcher, const std::string& keys,
                        const std::string& file) {
  Args a{launcher, "--headless", "--keys", keys};
  if (keys.find("shot:") == std::string::npos) a.insert(a.end(), {"--screenshot", file});
  a.push_back(e2e::Bin("keyecho"));
  return e2e::Run(a);
}

// A launcher without its PNG writer beside it still runs, and writes PBM.
TEST(Launcher, WithoutItsPngWriterAPngScreenshotIsOneLineAndTheRunGoesOn) {
  e2e::TempDir tmp;
  // The directory holds nothing but the copied launcher, so there is no PNG writer beside it to be
  // found.
  std::filesystem::create_directories(tmp / "alone");
  const std::string alone = (tmp / "alone" / "palmtop").string();
  std::filesystem::copy_file(e2e::Bin("palmtop"), alone);
  const std::string png = (tmp / "a.png").string(), token = (tmp / "b.png").string(),
                    pbm = (tmp / "c.pbm").string();
  struct Case {
    std::string keys;
    std::string file;
    int status;
  } cases[] = {{"\"q\"", png, 0}, {"shot:" + token + " F1", token, 124}, {"\"q\"", pbm, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys + " " + c.file);
    e2e::RunResult r = EchoShot(alone, c.keys, c.file);
    EXPECT_EQ(r.status, c.status) << r.err;
    if (c.file == pbm) {
      EXPECT_EQ(r.err, "");
      EXPECT_FALSE(e2e::ReadPicture(c.file).empty());
      continue;
    }
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    // rfind with position 0 can match only at the start, so this tests a prefix. The prefix stops
    // at the opening parenthesis because the loader's own reason follows it and varies between
    // systems.
    EXPECT_EQ(r.err.rfind("palmtop: cannot write screenshot " + c.file +
                              ": the PNG writer cannot be loaded (",
                          0),
              0u)
        << r.err;
    EXPECT_FALSE(std::filesystem::exists(c.file));  // not even an empty one
  }
}

TEST(Launcher, AnUnwritableScreenshotIsOneLineAndTheRunGoesOn) {
  e2e::TempDir tmp;
  // A device is no screenshot: it could block the run, or take half of one.
  for (const char* full : {"full.png", "full.pbm"})
    std::filesystem::create_symlink("/dev/full", tmp / full);
  struct Case {
    std::string keys;
    std::string file;
    int status;
    std::string why;  // what follows the file's name
  } cases[] = {
      {"F1", (tmp / "absent" / "end.png").string(), 124, ": No such file or directory"},
      {"\"q\"", (tmp / "full.png").string(), 0, ": it is not a regular file"},
      {"\"q\"", (tmp / "full.pbm").string(), 0, ": it is not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    e2e::RunResult r = EchoShot(e2e::Bin("palmtop"), c.keys, c.file);
    // A failed screenshot leaves the status alone: 124 where the script has no q, 0 where q ends
    // the program.
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(r.err.rfind("palmtop: cannot write screenshot " + c.file + c.why, 0), 0u) << r.err;
  }
}

TEST(Launcher, ADisplayThatCannotBeOpenedIsOneLine) {
  if (!std::filesystem::exists(e2e::Bin("palmtop-window.so")))
    GTEST_SKIP() << "built without the window";
  e2e::TempDir tmp;
  // A sanitizer build's leak checker lists its suppressions at exit: not the
  // launcher's output.
  const char* lsan = std::getenv("LSAN_OPTIONS");
  // LSAN_OPTIONS is a list separated by colons. Options already set are kept and this one goes
  // last: "a=1" becomes "a=1:print_suppressions=0", and an unset variable gives just the new
  // option.
  const std::string quiet =
      (lsan == nullptr ? "" : std::string(lsan) + ":") + "print_suppressions=0";
  // With WAYLAND_DISPLAY unset a Wayland client still tries a default socket in XDG_RUNTIME_DIR,
  // so that points to an empty directory. Declared after tmp, the object restores the variables
  // before the directory goes away.
  Environment bad({{"DISPLAY", ":9997"},
                   {"WAYLAND_DISPLAY", nullptr},
                   {"XDG_RUNTIME_DIR", tmp.path().c_str()},
                   {"LSAN_OPTIONS", quiet.c_str()}});
  // Without --headless the launcher tries the display first. Status 0 shows that the keys were
  // still run after it failed.
  e2e::RunResult r = RunPalmtop({"--keys", "\"q\"", e2e::Bin("keyecho")});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  EXPECT_NE(r.err.find("palmtop: no window, the display :9997 cannot be opened"), std::string::npos)
      << r.err;
}

}  // namespace
