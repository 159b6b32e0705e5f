// `palmtop --demo`: the user's own copy of the demo drive's data, made once
// and kept, the programs run from the program drive; an old copy that holds
// programs; what killed runs left; and a launcher installed under a prefix,
// which finds everything there.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/e2e.h"

namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

// Sets or removes environment variables for the life of the object.
class Environment {
 public:
  explicit Environment(std::vector<std::pair<std::string, std::optional<std::string>>> values) {
    for (const auto& [name, value] : values) {
      const char* old = std::getenv(name.c_str());
      saved_.emplace_back(name, old == nullptr ? std::optional<std::string>() : old);
      Set(name, value);
    }
  }
  ~Environment() {
    for (const auto& [name, value] : saved_) Set(name, value);
  }
  Environment(const Environment&) = delete;
  Environment& operator=(const Environment&) = delete;

 private:
  static void Set(const std::string& name, const std::optional<std::string>& value) {
    if (value)
      setenv(name.c_str(), value->c_str(), 1);
    else
      unsetenv(name.c_str());
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

const fs::path BuildDemo = e2e::BuildDir() / "demo";

// The gallery at its grid: its title line reads "Viewing ...".
bool ShowsTheGallery(const fs::path& shot) {
  e2e::Picture p = e2e::ReadPicture(shot);
  return !p.empty() && p.CountInk(0, 0, 639, 10) > 500 && p.CountInk(0, 20, 639, 180) > 1000;
}

e2e::RunResult Demo(const fs::path& shot, Args more = {}, const std::string& palmtop = {},
                    const std::string& keys = {}) {
  // A clock that stands still, so that pictures of two runs can be compared.
  Args a{"--headless", "--clock",      "2026-12-24T12:00:00", "--keys",
         keys,         "--screenshot", shot.string()};
  a.insert(a.end(), more.begin(), more.end());
  if (palmtop.empty()) return e2e::RunPalmtop(a);
  a.insert(a.begin(), palmtop);
  return e2e::Run(a);
}

bool HoldsAProgram(const fs::path& root) {
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.path().extension() == ".EXE") return true;
  return false;
}

TEST(Demo, FirstRunCopiesLaterRunsKeepTheUsersChangesAndResetPutsTheOldCopyAside) {
  e2e::TempDir tmp;
  Environment env({{"XDG_DATA_HOME", (tmp / "data").string()}, {"HOME", tmp.path().string()}});
  const fs::path copy = tmp / "data" / "mosak" / "demo";
  const auto before = e2e::FilesUnder(BuildDemo);

  e2e::RunResult r = Demo(tmp / "first.pbm", {"--demo"});
  ASSERT_EQ(r.status, 124) << r.err;
  EXPECT_TRUE(ShowsTheGallery(tmp / "first.pbm"));
  ASSERT_TRUE(fs::exists(copy / "C" / "ICONS" / "ANCHOR.ICN"));
  EXPECT_TRUE(fs::exists(copy / "C" / "PICTURES"));
  EXPECT_FALSE(HoldsAProgram(copy)) << "the programs come from the program drive";
  EXPECT_FALSE(fs::exists(copy / "D"));
  EXPECT_NE(e2e::ReadFile(copy / "C" / "BIN" / "MOSAK.CFG").find("IconBrowse=D:\\BIN\\LOOKSEE.EXE"),
            std::string::npos);

  // The user's changes stay.
  fs::remove(copy / "C" / "ICONS" / "ANCHOR.ICN");
  fs::copy_file(copy / "C" / "ICONS" / "BELL.ICN", copy / "C" / "ICONS" / "MINE.ICN");
  const std::string trace = (tmp / "trace.log").string();
  r = Demo(tmp / "second.pbm", {"--trace", trace, "--demo"}, {}, "F7 ESC F10");
  ASSERT_EQ(r.status, 124) << r.err;
  EXPECT_TRUE(ShowsTheGallery(tmp / "second.pbm"));
  EXPECT_NE(e2e::ReadFile(trace).find("DOS exec \"D:\\BIN\\LOOKSEE.EXE\" \"C:\\WINICONS\" -> 0"),
            std::string::npos)
      << "F7 starts the browser of the program drive";
  EXPECT_FALSE(fs::exists(copy / "C" / "ICONS" / "ANCHOR.ICN"));
  EXPECT_TRUE(fs::exists(copy / "C" / "ICONS" / "MINE.ICN"));
  EXPECT_NE(e2e::FirstDifference(e2e::ReadPicture(tmp / "first.pbm"),
                                 e2e::ReadPicture(tmp / "second.pbm")),
            "")
      << "the gallery still shows the deleted anchor";

  r = Demo(tmp / "reset.pbm", {"--demo-reset"});
  ASSERT_EQ(r.status, 124) << r.err;
  EXPECT_NE(r.err.find("your old demo copy is kept as " + copy.string() + "."), std::string::npos)
      << r.err;
  EXPECT_TRUE(fs::exists(copy / "C" / "ICONS" / "ANCHOR.ICN"));
  EXPECT_FALSE(fs::exists(copy / "C" / "ICONS" / "MINE.ICN"));
  EXPECT_EQ(e2e::FirstDifference(e2e::ReadPicture(tmp / "first.pbm"),
                                 e2e::ReadPicture(tmp / "reset.pbm")),
            "");
  std::vector<fs::path> left;
  for (const auto& e : fs::directory_iterator(tmp / "data" / "mosak")) left.push_back(e.path());
  std::sort(left.begin(), left.end());
  ASSERT_EQ(left.size(), 2u) << "the old copy and the new one, nothing else";
  EXPECT_EQ(left[0], copy);
  EXPECT_TRUE(fs::exists(left[1] / "C" / "ICONS" / "MINE.ICN")) << left[1] << " is the old copy";
  EXPECT_TRUE(e2e::FilesUnder(BuildDemo) == before) << "the build tree's demo was written";
}

// A copy made when the copy carried the programs: its files stay, the
// programs that run are the current ones.
TEST(Demo, AnOldCopyWithProgramsRunsTheCurrentOnes) {
  e2e::TempDir tmp;
  Environment env({{"XDG_DATA_HOME", (tmp / "data").string()}, {"HOME", tmp.path().string()}});
  const fs::path copy = tmp / "data" / "mosak" / "demo";
  fs::create_directories(copy);
  fs::copy(BuildDemo, copy, fs::copy_options::recursive);
  for (const char* old : {"C/BIN/MOSAK.EXE", "C/BIN/LOOKSEE.EXE", "D/BIN/ICN200LX.EXE"})
    e2e::WriteFile(copy / old, "an old program");
  const std::string trace = (tmp / "trace.log").string();
  e2e::RunResult r = Demo(tmp / "old.pbm", {"--trace", trace, "--demo"}, {}, "F7 ESC F10");
  ASSERT_EQ(r.status, 124) << r.err;
  EXPECT_TRUE(ShowsTheGallery(tmp / "old.pbm"));
  EXPECT_NE(r.err.find("D:\\BIN\\LOOKSEE.EXE"), std::string::npos) << r.err;
  EXPECT_NE(e2e::ReadFile(trace).find("DOS exec \"D:\\BIN\\LOOKSEE.EXE\" \"C:\\WINICONS\" -> 0"),
            std::string::npos);
  for (const char* old : {"C/BIN/MOSAK.EXE", "C/BIN/LOOKSEE.EXE", "D/BIN/ICN200LX.EXE"})
    EXPECT_EQ(e2e::ReadFile(copy / old), "an old program") << old;
  // LOOKSEE by its old name is the current one too; the notice was once.
  r = Demo(tmp / "looksee.pbm", {"--demo", "C:\\BIN\\LOOKSEE.EXE"});
  ASSERT_EQ(r.status, 124) << r.err;
  EXPECT_EQ(r.err, "");
}

// A first run killed while copying leaves demo.new.PID beside the copy; the
// next start removes it once that process is gone, never a live run's.
TEST(Demo, WhatAKilledRunLeftIsRemovedAtTheNextStart) {
  e2e::TempDir tmp;
  Environment env({{"XDG_DATA_HOME", (tmp / "data").string()}, {"HOME", tmp.path().string()}});
  const fs::path mosak = tmp / "data" / "mosak";
  // A pid that no process has: a child that has ended and been waited for.
  e2e::RunResult gone = e2e::Run({"/bin/sh", "-c", "echo $$"});
  const std::string dead = gone.out.substr(0, gone.out.find('\n'));
  const std::string live = std::to_string(getppid());
  for (const std::string& name :
       {"demo.new." + dead, "demo.old." + dead, "demo.new." + live, "demo.new.x" + dead}) {
    fs::create_directories(mosak / name / "C" / "ICONS");
    e2e::WriteFile(mosak / name / "C" / "ICONS" / "A.ICN", "left");
  }
  e2e::RunResult r = Demo(tmp / "a.pbm", {"--demo"});
  ASSERT_EQ(r.status, 124) << r.err;
  EXPECT_FALSE(fs::exists(mosak / ("demo.new." + dead)));
  EXPECT_FALSE(fs::exists(mosak / ("demo.old." + dead)));
  EXPECT_TRUE(fs::exists(mosak / ("demo.new." + live))) << "its run may still be copying";
  EXPECT_TRUE(fs::exists(mosak / ("demo.new.x" + dead))) << "not a run's name";
  EXPECT_TRUE(fs::exists(mosak / "demo" / "C" / "ICONS" / "ANCHOR.ICN"));
}

TEST(Demo, WithoutXdgDataHomeTheCopyIsInHome) {
  e2e::TempDir tmp;
  // A relative XDG_DATA_HOME does not count.
  Environment env({{"XDG_DATA_HOME", "relative"}, {"HOME", tmp.path().string()}});
  e2e::RunResult r = Demo(tmp / "a.pbm", {"--demo", "--keys-file", "/dev/null"});
  EXPECT_EQ(r.status, 125) << "two key scripts";
  r = Demo(tmp / "a.pbm", {"--demo"});
  ASSERT_EQ(r.status, 124) << r.err;
  EXPECT_TRUE(fs::exists(tmp / ".local" / "share" / "mosak" / "demo" / "C" / "BIN" / "MOSAK.CFG"));
  EXPECT_FALSE(fs::exists(tmp / "relative"));
}

TEST(Demo, RefusesWhatItCannotCombine) {
  e2e::TempDir tmp;
  Environment env({{"XDG_DATA_HOME", std::nullopt}, {"HOME", std::nullopt}});
  struct Case {
    Args args;
    std::string says;
  } cases[] = {
      {{"--demo"}, "$XDG_DATA_HOME or $HOME"},
      {{"--demo", "--drive", "C=" + tmp.path().string()}, "--demo maps drives C: and D: itself"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    e2e::RunResult r = e2e::RunPalmtop(c.args);
    EXPECT_EQ(r.status, 125);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
}

// A program named after --demo runs on the same copy, with its arguments.
TEST(Demo, RunsAGivenProgramOnTheCopy) {
  e2e::TempDir tmp;
  Environment env({{"XDG_DATA_HOME", (tmp / "data").string()}, {"HOME", tmp.path().string()}});
  e2e::RunResult r = Demo(tmp / "looksee.pbm", {"--demo", "C:\\BIN\\LOOKSEE.EXE", "C:\\WINICONS"});
  ASSERT_EQ(r.status, 124) << r.err;
  EXPECT_TRUE(fs::exists(tmp / "data" / "mosak" / "demo" / "C" / "WINICONS" / "STAR.ICO"));
  // The same screen as LOOKSEE started on the build's demo drive.
  r = Demo(tmp / "build.pbm",
           {"--drive", "C=" + (BuildDemo / "C").string(), "C:\\BIN\\LOOKSEE.EXE", "C:\\WINICONS"});
  ASSERT_EQ(r.status, 124) << r.err;
  EXPECT_EQ(e2e::FirstDifference(e2e::ReadPicture(tmp / "looksee.pbm"),
                                 e2e::ReadPicture(tmp / "build.pbm")),
            "");
  r = Demo(tmp / "missing.pbm", {"--demo", "C:\\BIN\\NOSUCH.EXE"});
  EXPECT_EQ(r.status, 125);
  EXPECT_NE(r.err.find("program not found"), std::string::npos) << r.err;
}

// An install as the packages lay it out, read-only as root's files are.
fs::path Install(const e2e::TempDir& tmp) {
  const fs::path prefix = tmp / "usr";
  const fs::path libexec = prefix / "libexec" / "mosak";
  fs::create_directories(prefix / "bin");
  fs::create_directories(libexec / "programs" / "BIN");
  fs::copy_file(e2e::Bin("palmtop"), prefix / "bin" / "palmtop");
  fs::copy_file(e2e::Bin("cgagraph"), libexec / "cgagraph");
  fs::copy_file(e2e::Bin("palmtop-png.so"), libexec / "palmtop-png.so");
  for (const char* program : {"MOSAK.EXE", "LOOKSEE.EXE", "ICN200LX.EXE"})
    fs::copy_file(BuildDemo / ".." / "programs" / "BIN" / program,
                  libexec / "programs" / "BIN" / program);
  const fs::path share = prefix / "share" / "mosak" / "demo";
  fs::create_directories(share / "C");
  fs::copy(BuildDemo / "C", share / "C", fs::copy_options::recursive);
  for (const char* program : {"C/BIN/MOSAK.EXE", "C/BIN/LOOKSEE.EXE"}) fs::remove(share / program);
  for (const auto& e : fs::recursive_directory_iterator(share))
    fs::permissions(e.path(), fs::perms::owner_write | fs::perms::group_write,
                    fs::perm_options::remove);
  return prefix;
}

TEST(Demo, AnInstalledLauncherFindsItsFilesUnderItsPrefix) {
  e2e::TempDir tmp;
  Environment env({{"XDG_DATA_HOME", (tmp / "data").string()}});
  const fs::path prefix = Install(tmp);
  const std::string palmtop = (prefix / "bin" / "palmtop").string();
  const auto installed = e2e::FilesUnder(prefix);

  // The loader is the installed one, on a drive of its own beside the program's.
  e2e::RunResult r = e2e::Run({palmtop, "--headless", e2e::Bin("keyecho")});
  EXPECT_EQ(r.status, 124) << r.err;
  EXPECT_NE(r.out.find("ENV CGAGRAPH=Y:\\cgagraph"), std::string::npos) << r.out;

  // The gallery loads the graphics service through it; the PNG writer is
  // the installed one.
  r = Demo(tmp / "demo.png", {"--demo", "--no-cgagraph"}, palmtop);
  ASSERT_EQ(r.status, 124) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(ShowsTheGallery(tmp / "demo.png"));
  const fs::path copy = tmp / "data" / "mosak" / "demo";
  EXPECT_FALSE(HoldsAProgram(copy));
  // The copy is the user's to change, though the installed files are not.
  struct stat st {};
  ASSERT_EQ(stat((copy / "C" / "BIN" / "MOSAK.CFG").c_str(), &st), 0);
  EXPECT_NE(st.st_mode & S_IWUSR, 0u);
  EXPECT_TRUE(e2e::FilesUnder(prefix) == installed) << "the installed files were written";

  std::error_code ec;
  for (const auto& e : fs::recursive_directory_iterator(prefix, ec))
    fs::permissions(e.path(), fs::perms::owner_write, fs::perm_options::add, ec);
}

TEST(Demo, VersionNamesEachProgram) {
  for (const char* program : {"palmtop", "cgagraph"}) {
    e2e::RunResult r = e2e::Run({e2e::Bin(program), "--version"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind(std::string(program) + " ", 0), 0u) << r.out;
    EXPECT_NE(r.out.find_first_of("0123456789"), std::string::npos) << r.out;
  }
}

}  // namespace
