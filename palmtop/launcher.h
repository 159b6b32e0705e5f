#pragma once
// The launcher: options, the session it makes, and its two front-ends.

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "palmtop/keyscript.h"
#include "palmtop/session.h"

namespace palmtop {

// Exit statuses of the launcher itself.
constexpr int StatusScriptOut = 124;
constexpr int StatusLauncherError = 125;
constexpr int StatusTimeout = 126;

struct LaunchOptions {
  std::vector<std::pair<char, std::string>> drives;  // letter, host directory
  bool headless = false;
  KeyScript keys;
  std::string screenshot;
  std::optional<int64_t> clock;  // local seconds since 1970, as if UTC
  Model model = Model::Hp200;
  bool cgagraph = true;
  ClipboardMode clipboard = ClipboardMode::On;
  int64_t heap = -1;
  int64_t writeLimit = -1;
  std::string trace;
  int scale = 0;  // 0: fit the display
  int timeout = 20;
  std::string program;
  std::vector<std::string> arguments;
  bool help = false;
};

// Parses the command line; false and a one-line message on a bad option.
bool ParseLaunchOptions(int argc, char** argv, LaunchOptions& options, std::string& error);
const char* LaunchUsage();

// "YYYY-MM-DDTHH:MM:SS" as local seconds since 1970.
std::optional<int64_t> ParseClock(const std::string& text);

// The program started in the session, watched by a thread of the launcher.
struct Program {
  pid_t pid = -1;
  std::atomic<bool> ended{false};
  int status = 0;  // the launcher's exit status for it
};

// Runs the key script against the session until the program ends, the
// script runs out while the program waits (124), or it neither exits nor
// waits for a key for `timeout` seconds (126). Writes the screenshot.
int RunHeadless(Session& session, Program& program, const LaunchOptions& options);

// The window front-end; absent from builds without SDL2.
int RunWindow(Session& session, Program& program, const LaunchOptions& options);
bool WindowAvailable();

// Ends the program and every program it started.
void EndProgramGroup(const Program& program);

}  // namespace palmtop
