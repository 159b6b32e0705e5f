// The launcher's steps before the program starts: drives, the program's DOS
// path, the loader's variable.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "launcher/launcher.h"
#include "support/e2e.h"

namespace {

namespace dos = palmtop::dos;

// The mode is set with chmod because it ignores the umask, so the file is executable on any host.
std::string Executable(const e2e::TempDir& tmp, const std::string& name) {
  const std::string path = (tmp / name).string();
  e2e::WriteFile(path, "#!/bin/sh\n");
  chmod(path.c_str(), 0755);
  return path;
}

TEST(LaunchSteps, AHostProgramGetsTheHighestFreeLetter) {
  e2e::TempDir tmp;
  const std::string file = Executable(tmp, "prog");
  dos::DriveTable drives{};
  // With Z: taken, Y: is the highest free letter. Z: at the root already covers the file, yet the
  // program still gets a letter for its own directory.
  ASSERT_TRUE(dos::MapDrive(drives, 'Z', "/"));
  std::string error;
  auto resolved = palmtop::ResolveLaunchProgram(drives, file, error);
  ASSERT_TRUE(resolved) << error;
  EXPECT_EQ(resolved->argument0, "Y:\\prog");
  EXPECT_EQ(resolved->hostFile, file);
  // A second file of that directory reuses its letter.
  const std::string other = Executable(tmp, "other.exe");
  EXPECT_EQ(palmtop::DosPathOf(drives, other), "Y:\\other.exe");
}

// C: is mapped to the folder, so the long name fails for its form and not for want of a drive:
// a-long-name has 11 characters where 8 are allowed. A directory counts as a program not found.
TEST(LaunchSteps, ProgramsThatCannotStartSayWhy) {
  e2e::TempDir tmp;
  Executable(tmp, "a-long-name.exe");
  dos::DriveTable drives{};
  ASSERT_TRUE(dos::MapDrive(drives, 'C', tmp.path().string()));
  struct Case {
    std::string program;
    std::string says;
  } cases[] = {
      {(tmp / "a-long-name.exe").string(), "not a DOS 8.3 name"},
      {(tmp / "absent").string(), "program not found"},
      {tmp.path().string(), "program not found"},
      {"C:\\ABSENT.EXE", "program not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    // Fresh for each case, so a message left by an earlier one cannot satisfy the check.
    std::string error;
    EXPECT_FALSE(palmtop::ResolveLaunchProgram(drives, c.program, error));
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
}

TEST(LaunchSteps, DrivesAreRealDirectories) {
  e2e::TempDir tmp;
  std::filesystem::create_directory(tmp / "d");
  palmtop::LaunchOptions options;
  options.drives = {{'C', (tmp / "d" / ".." / "d").string()}};
  dos::DriveTable drives{};
  std::string error;
  ASSERT_TRUE(palmtop::MapDrives(drives, options, error)) << error;
  // Drives are numbered from A: as 0, so 2 is C:. The detour through .. must be resolved, and
  // canonical() also covers a temporary folder reached through a symbolic link.
  EXPECT_EQ(dos::DriveDirectory(drives, 2), std::filesystem::canonical(tmp / "d").string());
  options.drives = {{'D', (tmp / "absent").string()}};
  EXPECT_FALSE(palmtop::MapDrives(drives, options, error));
  EXPECT_NE(error.find("drive D: no such directory"), std::string::npos) << error;
}

TEST(LaunchSteps, TheLoaderVariableIsSetOnlyWhenTheUserLeftItOut) {
  e2e::TempDir tmp;
  const std::string loader = Executable(tmp, "cgagraph");
  dos::DriveTable drives{};
  // The variable may be inherited from the shell that runs the tests, which would make the first
  // call leave it alone.
  unsetenv("CGAGRAPH");
  palmtop::SetLoaderVariable(drives, loader);
  ASSERT_NE(std::getenv("CGAGRAPH"), nullptr);
  // The table is empty, so the loader's directory gets Z:, the highest letter.
  EXPECT_STREQ(std::getenv("CGAGRAPH"), "Z:\\cgagraph");
  setenv("CGAGRAPH", "C:\\MINE.EXE", 1);
  palmtop::SetLoaderVariable(drives, loader);
  EXPECT_STREQ(std::getenv("CGAGRAPH"), "C:\\MINE.EXE");
  // The environment belongs to the whole process, so a value left here would reach later tests.
  unsetenv("CGAGRAPH");
}

}  // namespace
