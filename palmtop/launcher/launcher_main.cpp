// The launcher from the command line to the program's end, step by step.
#include <cstdio>
#include <cstdlib>

#include "palmtop/launcher.h"
#include "palmtop/version.h"

namespace palmtop {

namespace {

int Fail(const std::string& message) {
  std::fprintf(stderr, "palmtop: %s\n", message.c_str());
  return StatusLauncherError;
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
    // ParseLaunchOptions has refused a user's own C: or D: together with --demo, so neither letter
    // is mapped twice.
    options.drives.emplace_back('C', copy + "/C");
    options.drives.emplace_back('D', copy + "/D");
  }

  SessionOwner owner;
  if (!owner.ok()) return Fail("cannot create the session's shared memory");
  Session& s = owner.session();
  if (!MapDrives(s.drives, options, error)) return Fail(error);
  // The mode follows what OpenWindow returns, so it must be known before ConfigureSession and the
  // choice of loop below.
  const bool headless = !OpenWindow(options, layout);
  ConfigureSession(s, options, headless);
  if (!options.trace.empty() && !StartTrace(s, options.trace, error)) return Fail(error);

  const std::optional<ResolvedProgram> resolved =
      ResolveLaunchProgram(s.drives, options.program, error);
  if (!resolved) return Fail(error);
  SetLoaderVariable(s.drives, layout.loader);
  setenv(SessionVariable, owner.variable().c_str(), 1);

  Program program;
  // Done before the start, so that a signal in between already finds program; its pid is read when
  // the signal comes.
  EndWithSignals(&program);
  // Declared after owner and program, so its destructor joins the thread while both still exist.
  ProgramWatch watch;
  if (!StartProgram(s, program, *resolved, options.arguments, watch))
    return Fail("cannot start " + options.program);

  const int status = headless ? RunHeadless(s, program, options) : RunWindow(s, program, options);
  // The kill comes first, because Join waits for the program's end. The pointer is cleared last,
  // before program goes out of scope.
  EndProgramGroup(program);
  watch.Join();
  EndWithSignals(nullptr);
  return status;
}

}  // namespace palmtop
