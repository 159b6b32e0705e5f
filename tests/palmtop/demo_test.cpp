// `palmtop --demo`: the user's own copy of the demo drives, made once and
// kept, its programs brought up to date; and a launcher installed under a
// prefix, which finds everything there.
#include <gtest/gtest.h>

#include <sys/stat.h>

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
  // An empty optional stands for "not set", both in what is asked for and in what is saved. Give
  // each name once: a second entry would save the value the first one set, and the destructor
  // would leave that behind.
  explicit Environment(std::vector<std::pair<std::string, std::optional<std::string>>> values) {
    for (const auto& [name, value] : values) {
      const char* old = std::getenv(name.c_str());
      // The old value is copied into a string before Set runs, because setenv and unsetenv may
      // invalidate the pointer getenv returned.
      saved_.emplace_back(name, old == nullptr ? std::optional<std::string>() : old);
      Set(name, value);
    }
  }
  ~Environment() {
    for (const auto& [name, value] : saved_) Set(name, value);
  }
  // A copy would restore the variables a second time, perhaps after someone else had changed them.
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
  // The counts are coarse on purpose of robustness to content: enough ink in the title rows and in
  // the grid, with no exact picture. A missing picture fails before anything is counted.
  return !p.empty() && p.CountInk(0, 0, 639, 10) > 500 && p.CountInk(0, 20, 639, 180) > 1000;
}

// Runs the launcher with an empty key script and saves its last screen in `shot`. The words in
// `more` follow the fixed options, so a program and its arguments can end the command line. In
// these tests a run that started its program ends with 124, and one that was refused ends with
// 125.
e2e::RunResult Demo(const fs::path& shot, Args more = {}, const std::string& palmtop = {}) {
  // A clock that stands still, so that pictures of two runs can be compared.
  Args a{"--headless", "--clock",      "2026-12-24T12:00:00", "--keys",
         "",           "--screenshot", shot.string()};
  a.insert(a.end(), more.begin(), more.end());
  if (palmtop.empty()) return e2e::RunPalmtop(a);
  // A launcher given by path becomes the first word of the command; without one, RunPalmtop
  // supplies the build's own.
  a.insert(a.begin(), palmtop);
  return e2e::Run(a);
}

TEST(Demo, FirstRunCopiesLaterRunsKeepTheUsersChangesAndResetCopiesAfresh) {
  e2e::TempDir tmp;
  Environment env({{"XDG_DATA_HOME", (tmp / "data").string()}, {"HOME", tmp.path().string()}});
  const fs::path copy = tmp / "data" / "mosak" / "demo";
  // Taken before the first run and compared at the end, to show that the runs wrote to the copy
  // and not to the build tree.
  const auto before = e2e::FilesUnder(BuildDemo);

  e2e::RunResult r = Demo(tmp / "first.pbm", {"--demo"});
  ASSERT_EQ(r.status, 124) << r.err;
  EXPECT_TRUE(ShowsTheGallery(tmp / "first.pbm"));
  ASSERT_TRUE(fs::exists(copy / "C" / "ICONS" / "ANCHOR.ICN"));
  EXPECT_EQ(e2e::ReadFile(copy / "C" / "BIN" / "MOSAK.EXE"),
            e2e::ReadFile(BuildDemo / "C" / "BIN" / "MOSAK.EXE"));

  // The user's changes stay; a program that differs from the build's is
  // brought up to date.
  fs::remove(copy / "C" / "ICONS" / "ANCHOR.ICN");
  // Adding an icon and removing another tells two failures apart: a copy made afresh would lose
  // MINE.ICN and bring ANCHOR.ICN back.
  fs::copy_file(copy / "C" / "ICONS" / "BELL.ICN", copy / "C" / "ICONS" / "MINE.ICN");
  e2e::WriteFile(copy / "D" / "BIN" / "ICN200LX.EXE", "an old editor");
  // A program that is missing must return just like one whose content differs, while the missing
  // icon above stays missing.
  fs::remove(copy / "C" / "BIN" / "LOOKSEE.EXE");
  r = Demo(tmp / "second.pbm", {"--demo"});
  ASSERT_EQ(r.status, 124) << r.err;
  EXPECT_TRUE(ShowsTheGallery(tmp / "second.pbm"));
  EXPECT_FALSE(fs::exists(copy / "C" / "ICONS" / "ANCHOR.ICN"));
  EXPECT_TRUE(fs::exists(copy / "C" / "ICONS" / "MINE.ICN"));
  EXPECT_EQ(e2e::ReadFile(copy / "D" / "BIN" / "ICN200LX.EXE"),
            e2e::ReadFile(BuildDemo / "D" / "BIN" / "ICN200LX.EXE"));
  EXPECT_TRUE(fs::exists(copy / "C" / "BIN" / "LOOKSEE.EXE"));
  EXPECT_NE(e2e::FirstDifference(e2e::ReadPicture(tmp / "first.pbm"),
                                 e2e::ReadPicture(tmp / "second.pbm")),
            "")
      << "the gallery still shows the deleted anchor";

  // After the reset the copy matches the first run again. With the clock standing still the two
  // pictures must agree in every pixel.
  r = Demo(tmp / "reset.pbm", {"--demo-reset"});
  ASSERT_EQ(r.status, 124) << r.err;
  EXPECT_TRUE(fs::exists(copy / "C" / "ICONS" / "ANCHOR.ICN"));
  EXPECT_FALSE(fs::exists(copy / "C" / "ICONS" / "MINE.ICN"));
  EXPECT_EQ(e2e::FirstDifference(e2e::ReadPicture(tmp / "first.pbm"),
                                 e2e::ReadPicture(tmp / "reset.pbm")),
            "");
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(tmp / "data" / "mosak"))
    left.push_back(e.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"demo"}) << "the old copy or a new one is left over";
  EXPECT_TRUE(e2e::FilesUnder(BuildDemo) == before) << "the build tree's demo was written";
}

TEST(Demo, WithoutXdgDataHomeTheCopyIsInHome) {
  e2e::TempDir tmp;
  // A relative XDG_DATA_HOME does not count.
  Environment env({{"XDG_DATA_HOME", "relative"}, {"HOME", tmp.path().string()}});
  // Demo() passes --keys already, so --keys-file makes a second script and the launcher refuses to
  // start.
  e2e::RunResult r = Demo(tmp / "a.pbm", {"--demo", "--keys-file", "/dev/null"});
  EXPECT_EQ(r.status, 125) << "two key scripts";
  r = Demo(tmp / "a.pbm", {"--demo"});
  ASSERT_EQ(r.status, 124) << r.err;
  EXPECT_TRUE(fs::exists(tmp / ".local" / "share" / "mosak" / "demo" / "C" / "BIN" / "MOSAK.EXE"));
  EXPECT_FALSE(fs::exists(tmp / "relative"));
}

TEST(Demo, RefusesWhatItCannotCombine) {
  e2e::TempDir tmp;
  // With neither variable set there is no place for the copy. The second case runs in the same
  // environment, so the clash over drive C: must be reported ahead of the missing directory.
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
  // The copy is complete even though the run names a program of its own instead of starting the
  // gallery.
  EXPECT_TRUE(fs::exists(tmp / "data" / "mosak" / "demo" / "C" / "WINICONS" / "STAR.ICO"));
  // The same screen as LOOKSEE started on the build's demo drive.
  r = Demo(tmp / "build.pbm",
           {"--drive", "C=" + (BuildDemo / "C").string(), "C:\\BIN\\LOOKSEE.EXE", "C:\\WINICONS"});
  ASSERT_EQ(r.status, 124) << r.err;
  EXPECT_EQ(e2e::FirstDifference(e2e::ReadPicture(tmp / "looksee.pbm"),
                                 e2e::ReadPicture(tmp / "build.pbm")),
            "");
  // The copy exists by now, so this refusal is about the program alone.
  r = Demo(tmp / "missing.pbm", {"--demo", "C:\\BIN\\NOSUCH.EXE"});
  EXPECT_EQ(r.status, 125);
  EXPECT_NE(r.err.find("program not found"), std::string::npos) << r.err;
}

// An install as the packages lay it out, read-only as root's files are.
fs::path Install(const e2e::TempDir& tmp) {
  const fs::path prefix = tmp / "usr";
  const fs::path libexec = prefix / "libexec" / "mosak";
  fs::create_directories(prefix / "bin");
  fs::create_directories(libexec / "C" / "BIN");
  fs::create_directories(libexec / "D" / "BIN");
  fs::copy_file(e2e::Bin("palmtop"), prefix / "bin" / "palmtop");
  fs::copy_file(e2e::Bin("cgagraph"), libexec / "cgagraph");
  fs::copy_file(e2e::Bin("palmtop-png.so"), libexec / "palmtop-png.so");
  for (const char* program : {"C/BIN/MOSAK.EXE", "C/BIN/LOOKSEE.EXE", "D/BIN/ICN200LX.EXE"})
    fs::copy_file(BuildDemo / program, libexec / program);
  const fs::path share = prefix / "share" / "mosak" / "demo";
  fs::create_directories(share);
  fs::copy(BuildDemo, share, fs::copy_options::recursive);
  // The data tree goes without the programs, so a copy that has them must have taken them from
  // libexec.
  for (const char* program : {"C/BIN/MOSAK.EXE", "C/BIN/LOOKSEE.EXE", "D/BIN/ICN200LX.EXE"})
    fs::remove(share / program);
  // Directories lose their write permission as well as files; `share` itself is not visited by the
  // iterator and keeps its own.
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
  // Taken after the permissions were changed, so the comparison at the end covers just what the
  // launcher did.
  const auto installed = e2e::FilesUnder(prefix);

  // The loader is the installed one, on a drive of its own beside the program's.
  e2e::RunResult r = e2e::Run({palmtop, "--headless", e2e::Bin("keyecho")});
  EXPECT_EQ(r.status, 124) << r.err;
  EXPECT_NE(r.out.find("ENV CGAGRAPH=Y:\\cgagraph"), std::string::npos) << r.out;

  // The gallery loads the graphics service through it; the PNG writer is
  // the installed one.
  r = Demo(tmp / "demo.png", {"--demo", "--no-cgagraph"}, palmtop);
  ASSERT_EQ(r.status, 124) << r.err;
  // Nothing may be printed on the way, not even a warning about a file that was not found.
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(ShowsTheGallery(tmp / "demo.png"));
  const fs::path copy = tmp / "data" / "mosak" / "demo";
  EXPECT_EQ(e2e::ReadFile(copy / "C" / "BIN" / "MOSAK.EXE"),
            e2e::ReadFile(prefix / "libexec" / "mosak" / "C" / "BIN" / "MOSAK.EXE"));
  // The copy is the user's to change, though the installed files are not.
  struct stat st {};
  ASSERT_EQ(stat((copy / "C" / "BIN" / "MOSAK.CFG").c_str(), &st), 0);
  // The installed MOSAK.CFG is read-only, and a plain copy would carry that mode along. The
  // owner's write bit has to be added to the user's copy.
  EXPECT_NE(st.st_mode & S_IWUSR, 0u);
  EXPECT_TRUE(e2e::FilesUnder(prefix) == installed) << "the installed files were written";

  std::error_code ec;
  // Gives the write permission back so that the tree can be deleted: removing an entry needs write
  // permission on its directory. The forms taking an error code are used so that a failure here
  // does not throw.
  for (const auto& e : fs::recursive_directory_iterator(prefix, ec))
    fs::permissions(e.path(), fs::perms::owner_write, fs::perm_options::add, ec);
}

TEST(Demo, VersionNamesEachProgram) {
  for (const char* program : {"palmtop", "cgagraph"}) {
    e2e::RunResult r = e2e::Run({e2e::Bin(program), "--version"});
    EXPECT_EQ(r.status, 0);
    // rfind with position 0 can match at the start alone, so this asks whether the output begins
    // with the program's name and a space.
    EXPECT_EQ(r.out.rfind(std::string(program) + " ", 0), 0u) << r.out;
    EXPECT_NE(r.out.find_first_of("0123456789"), std::string::npos) << r.out;
  }
}

}  // namespace
