// The launcher from the command line to the program's end, step by step.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "launcher/launcher.h"
#include "palmtop/version.h"

namespace palmtop {

namespace {

namespace fs = std::filesystem;

// Hands back the status as well as printing, so a failing step in LauncherMain can report and
// leave in one statement. The message comes without its newline.
int Fail(const std::string& message) {
  std::fprintf(stderr, "palmtop: %s\n", message.c_str());
  return StatusLauncherError;
}

// The user's folders as drives E: onwards, the settings as C:, the programs
// as D:. A folder is a drive's root, so no path of it is too long or no
// 8.3 name for the palmtop. LOOKSEE gets its file or folder as argument 1.
bool OwnFolders(LaunchOptions& options, const Layout& layout, std::string& error) {
  std::string settings;
  if (!PrepareSettings(layout, settings, error)) return false;
  options.drives.emplace_back('C', settings);
  options.drives.emplace_back('D', layout.programDrive);
  std::vector<fs::path> seen;
  // Moves on only once a folder is accepted, so the letters have no gaps. TakeFolders has already
  // held the count to FolderDriveCount, hence no bound here.
  char letter = FirstFolderDrive;
  for (const std::string& given : options.folders) {
    std::error_code ec;
    // Resolves links and relative parts and fails on a missing path. The comparison with the
    // folders seen relies on it: icons and ./icons/ become one path and count as given twice.
    fs::path folder = fs::canonical(given, ec);
    if (ec) {
      error = "no such file or folder: " + given;
      return false;
    }
    std::string argument = std::string(1, letter) + ":\\";
    // For a file the parent folder becomes the drive and the name joins the argument:
    // icons/cat.icn maps icons as E: and passes E:\CAT.ICN. A folder leaves the argument at E:\.
    if (!fs::is_directory(folder, ec)) {
      // Taken after links are resolved, so it is the target's name that must fit 8.3, not the
      // link's.
      const std::string name = folder.filename().string();
      if (options.gallery) {
        error = "not a folder: " + given;
        return false;
      }
      if (!dos::IsValidName(name)) {
        error = "the palmtop sees only DOS 8.3 names, not " + name + ": " + given;
        return false;
      }
      argument += dos::Capitals(name);
      folder = folder.parent_path();
    }
    for (const fs::path& other : seen) {
      if (other == folder) {
        error = "the folder " + given + " is given twice";
        return false;
      }
    }
    seen.push_back(folder);
    options.drives.emplace_back(letter++, folder.string());
    if (options.looksee) options.arguments.push_back(argument);
  }
  return true;
}

}  // namespace

int LauncherMain(int argc, char** argv) {
  LaunchOptions options;
  std::string error;
  if (!ParseLaunchOptions(argc, argv, options, error)) return Fail(error);
  if (options.help) {
    std::fputs(LaunchUsage(), stdout);
    return 0;
  }
  if (options.version) {
    std::printf("palmtop %s\n", ProjectVersion);
    return 0;
  }
  const Layout layout = FindLayout(LauncherDirectory());
  if (options.demo) {
    std::string copy;
    if (!PrepareDemo(layout, options.demoReset, copy, error)) return Fail(error);
    options.drives.emplace_back('C', copy + "/C");
    options.drives.emplace_back('D', layout.programDrive);
  } else if ((options.gallery || options.looksee) && !OwnFolders(options, layout, error)) {
    return Fail(error);
  }
  // A program file set here skips the search through the mapped drives further down.
  if (options.demo || options.gallery || options.looksee)
    options.programFile = ProgramDriveFile(layout, options.program);

  SessionOwner owner;
  if (!owner.ok()) return Fail("cannot create the session's shared memory");
  Session& s = owner.session();
  if (!MapDrives(s.drives, options, error)) return Fail(error);
  // A false result selects the headless run. ConfigureSession needs that answer, so the window is
  // tried before it.
  const bool headless = !OpenWindow(options, layout);
  ConfigureSession(s, options, headless);
  if (!options.trace.empty() && !StartTrace(s, options.trace, error)) return Fail(error);

  const std::optional<ResolvedProgram> resolved =
      options.programFile.empty() ? ResolveLaunchProgram(s.drives, options.program, error)
                                  : ResolvedProgram{options.programFile, options.program};
  if (!resolved) return Fail(error);
  SetLoaderVariable(s.drives, layout.loader);
  setenv(SessionVariable, owner.variable().c_str(), 1);

  Program program;
  // Registered before the start, so that a signal during it already finds the program.
  EndWithSignals(&program);
  ProgramWatch watch;
  if (!StartProgram(s, program, *resolved, options.arguments, watch))
    return Fail("cannot start " + options.program);

  const int status = headless ? RunHeadless(s, program, options) : RunWindow(s, program, options);
  EndProgramGroup(program);
  watch.Join();
  // The program is a local of this function, so its pointer is withdrawn before it goes out of
  // scope.
  EndWithSignals(nullptr);
  return status;
}

}  // namespace palmtop
