#pragma once
// The launcher: options, the session it makes, and its two front-ends.

#include <sys/types.h>

#include <pthread.h>
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "launcher/keyscript.h"
#include "palmtop/dos.h"
#include "palmtop/session.h"

namespace palmtop {

// Exit statuses of the launcher itself.
constexpr int StatusScriptOut = 124;
constexpr int StatusLauncherError = 125;
constexpr int StatusTimeout = 126;

// What the palmtop's clock holds: DOS dates start in 1980, and the programs
// count seconds since 1970 in 32 bits.
constexpr int64_t ClockEarliest = 315532800;  // 1980-01-01T00:00:00
constexpr int64_t ClockLatest = 4294967295;   // 2106-02-07T06:28:15
constexpr const char* ClockEarliestText = "1980-01-01T00:00:00";
constexpr const char* ClockLatestText = "2106-02-07T06:28:15";
// --timeout at most a day; --scale bounded so the window's size stays an int.
constexpr int64_t TimeoutLimit = 86400;
constexpr int64_t ScaleLimit = 100000;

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
  bool version = false;
  bool demo = false;       // run the gallery on the user's demo copy
  bool demoReset = false;  // ... on a fresh copy
  // --gallery: the user's folders of icons, drives E: onwards; --looksee:
  // the file or folder LOOKSEE shows.
  std::vector<std::string> folders;
  bool gallery = false;
  bool looksee = false;
  // The host file that runs as `program` when that is not on its drive (the
  // demo's programs come from the program drive).
  std::string programFile;
};

// The drives of a run on the user's own folders: C: the settings, D: the
// programs, the folders from E: on.
constexpr char FirstFolderDrive = 'E';
// E: to Y:; Z: stays free for the graphics service's loader.
constexpr int FolderDriveCount = 21;

// Parses the command line; false and a one-line message on a bad option.
bool ParseLaunchOptions(int argc, char** argv, LaunchOptions& options, std::string& error);
const char* LaunchUsage();

// "YYYY-MM-DDTHH:MM:SS" as local seconds since 1970; nothing for a date that
// does not exist or lies outside ClockEarliest..ClockLatest.
std::optional<int64_t> ParseClock(std::string_view text);
// The shape of the text alone: four, two, two digits with their separators.
bool ClockSyntaxValid(std::string_view text);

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

// Where the launcher finds what it runs with, relative to its own file. An
// installed launcher (<prefix>/bin/palmtop beside
// <prefix>/libexec/mosak/cgagraph) uses the installed files alone; else the
// build tree's (bin/ and demo/).
struct Layout {
  bool installed = false;
  std::string loader;        // the cgagraph loader
  std::string windowModule;  // the window front-end
  std::string pngModule;     // the PNG screenshot writer
  std::string demoData;      // the demo drive's data, C/
  std::string programDrive;  // BIN/*.EXE: the palmtop programs, read-only
};
Layout FindLayout(const std::string& launcherDirectory);

// The user's demo copy: $XDG_DATA_HOME/mosak/demo, else
// $HOME/.local/share/mosak/demo; empty when neither is set.
std::string DemoDirectory();
// Makes the demo copy of drive C: on first use, or afresh when `reset`,
// putting the old copy aside under a dated name (said on standard error).
// Removes what killed runs left beside it. An old copy that still holds
// programs keeps them, but its settings then name the program drive's
// browser. The copy's directory goes to `directory`; false and a message
// when it cannot be made.
bool PrepareDemo(const Layout& layout, bool reset, std::string& directory, std::string& error);
// The gallery, on the copy's or the settings' drive C: (its MOSAK.CFG is
// there), run from the program drive.
constexpr const char* DemoProgram = "C:\\BIN\\MOSAK.EXE";
constexpr const char* BrowserProgram = "D:\\BIN\\LOOKSEE.EXE";

// The user's settings drive: $XDG_CONFIG_HOME/mosak, else
// $HOME/.config/mosak; empty when neither is set.
std::string SettingsDirectory();
// Makes the settings drive's C:\BIN\MOSAK.CFG and C:\_DAT\SETUP.ENV on first
// use, each left alone once there; false and a message when it cannot.
bool PrepareSettings(const Layout& layout, std::string& directory, std::string& error);
// The program drive's file for C:\BIN\NAME.EXE when it holds BIN/NAME.EXE,
// else empty.
std::string ProgramDriveFile(const Layout& layout, std::string_view dosPath);

// Opens the window front-end unless the run is headless: true when a window
// is open. When no display is there, or it cannot be opened, says so on
// standard error and the run goes on headless.
bool OpenWindow(const LaunchOptions& options, const Layout& layout);
// The window opened by OpenWindow, until the program ends or it is closed.
int RunWindow(Session& session, Program& program, const LaunchOptions& options);

// Ends the program and every program it started.
void EndProgramGroup(const Program& program);

// ---- The launcher's steps, in the order it takes them --------------------

// The whole launcher: options, session, program, front-end; its exit status.
int LauncherMain(int argc, char** argv);

// Maps the --drive directories (made real paths); false and a message when
// one is not a directory or its path does not fit.
bool MapDrives(dos::DriveTable& drives, const LaunchOptions& options, std::string& error);

// The session as the options set it up; a fixed clock only headless.
void ConfigureSession(Session& session, const LaunchOptions& options, bool headless);

// Creates (empties) the trace file and names it in the session.
bool StartTrace(Session& session, const std::string& file, std::string& error);

// The program to start: its host file and its argument 0, a full DOS path.
struct ResolvedProgram {
  std::string hostFile;
  std::string argument0;
};
// A DOS path on a mapped drive, or a host file whose directory is mapped to
// the highest free letter when no drive maps it already.
std::optional<ResolvedProgram> ResolveLaunchProgram(dos::DriveTable& drives,
                                                    const std::string& program, std::string& error);

// The DOS path of a host file, mapping its directory to the highest free
// letter when no drive maps it. Empty when its name is no 8.3 name or no
// letter is free.
std::string DosPathOf(dos::DriveTable& drives, const std::string& hostFile);

// The directory of the running launcher's own file.
std::string LauncherDirectory();

// Sets CGAGRAPH to the loader's DOS path unless the environment sets it.
void SetLoaderVariable(dos::DriveTable& drives, const std::string& loader);

// From now on SIGINT, SIGTERM, SIGHUP and SIGQUIT end `program` and all it
// started, then the launcher with 128 + signal.
void EndWithSignals(Program* program);

// The thread that notes the program's end; joined when the object goes.
// A plain thread with a small stack that allocates nothing: a short run
// should not pay for a heap arena of its own.
class ProgramWatch {
 public:
  ProgramWatch() = default;
  ~ProgramWatch();
  ProgramWatch(const ProgramWatch&) = delete;
  ProgramWatch& operator=(const ProgramWatch&) = delete;
  bool Start(Session& session, Program& program);
  void Join();

 private:
  static void* Watch(void* self);
  Session* session_ = nullptr;
  Program* program_ = nullptr;
  pthread_t thread_{};
  bool running_ = false;
};

// Starts the program in the session and the watch on its end.
bool StartProgram(Session& session, Program& program, const ResolvedProgram& resolved,
                  const std::vector<std::string>& arguments, ProgramWatch& watch);

}  // namespace palmtop
