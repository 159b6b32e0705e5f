// The launcher's steps: from the command line to the program's end.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "launcher/launcher.h"

namespace palmtop {

namespace {

// The watch thread only waits and takes the lock.
constexpr std::size_t WatchStackBytes = 256 * 1024;
// Bounds how long a held lock can delay the note of the program's end: 100 ms.
constexpr int64_t WatchLockNanoseconds = 100'000'000;

// The program OnSignal ends, null until EndWithSignals sets it. The object must live as long as
// the handlers may run.
Program* running = nullptr;

// The trace as the launcher opened it, for the launcher's own lines.
int launcherTrace = -1;

// Whatever ends the launcher ends the programs with it.
void OnSignal(int signal) {
  // A negative pid signals the whole process group, so what the program started goes too. The test
  // matters because pid is -1 before the start, and negating that would name process 1.
  if (running != nullptr && running->pid > 0) kill(-running->pid, SIGKILL);
  // _exit runs no destructors or exit handlers, which a signal handler must not do; SIGINT (2)
  // gives status 130.
  _exit(128 + signal);
}

std::string RealPath(const std::string& path) {
  std::array<char, PATH_MAX> resolved{};
  if (realpath(path.c_str(), resolved.data()) == nullptr) return {};
  return resolved.data();
}

// The path without symbolic links, so that DosPathOf can find a drive's directory by comparing
// strings. Empty when it is missing or no directory.
std::string RealDirectory(const std::string& path) {
  std::string real = RealPath(path);
  struct stat st {};
  if (real.empty() || stat(real.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return {};
  return real;
}

bool LooksLikeDosPath(const std::string& p) {
  return p.size() >= 2 && p[1] == ':' && dos::DriveIndex(p[0]) >= 0;
}

// The highest letter no drive uses.
char FreeLetter(const dos::DriveTable& drives) {
  // Searching from the top keeps clear of the low letters that --drive options tend to name.
  for (int i = dos::DriveCount - 1; i >= 0; --i)
    if (dos::DriveDirectory(drives, i).empty()) return static_cast<char>('A' + i);
  return 0;
}

}  // namespace

std::string LauncherDirectory() {
  std::array<char, PATH_MAX> self{};
  // readlink writes no terminator, so the string is built from the returned length.
  const ssize_t n = readlink("/proc/self/exe", self.data(), self.size() - 1);
  if (n <= 0) return {};
  std::string path(self.data(), static_cast<std::size_t>(n));
  return path.substr(0, path.rfind('/'));
}

// Stops at the first bad entry; the drives mapped before it stay in the table.
bool MapDrives(dos::DriveTable& drives, const LaunchOptions& options, std::string& error) {
  for (const auto& [letter, dir] : options.drives) {
    const std::string real = RealDirectory(dir);
    if (real.empty()) {
      error = "drive " + std::string(1, letter) + ": no such directory: " + dir;
      return false;
    }
    if (!dos::MapDrive(drives, letter, real)) {
      error = "drive " + std::string(1, letter) + ": path too long: " + dir;
      return false;
    }
  }
  return true;
}

void ConfigureSession(Session& s, const LaunchOptions& options, bool headless) {
  s.model = options.model;
  s.resident = options.cgagraph;
  s.clipboardMode = options.clipboard;
  s.heapLimit = options.heap;
  s.writeBudget = options.writeLimit;
  if (options.clock) {
    s.clockBase = *options.clock;
    s.clockFixed = headless;
    // Whole seconds of the monotonic clock, noted together with clockBase as the moment that base
    // belongs to.
    s.clockStart = MonotonicNanoseconds() / 1000000000;
  }
  s.driver.scripted = headless;
  // RunHeadless measures its timeout from lastWait. Left at zero it would count from the monotonic
  // clock's own start and could end the program at once.
  s.driver.lastWait = MonotonicNanoseconds();
}

bool StartTrace(Session& s, const std::string& file, std::string& error) {
  // Checked before the open, so a name that cannot fit neither creates nor empties a file. The >=
  // leaves room for the terminating zero.
  if (file.size() >= s.traceFile.size()) {
    error = "trace file name too long";
    return false;
  }
  // Never waits for a FIFO's reader; once open, the launcher's end of it
  // stays open for the run, so that its reader reads to the run's end.
  const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0644);
  // Opening a FIFO for writing without a reader fails with ENXIO when O_NONBLOCK is set. The run
  // then goes on without a trace, and the session's trace name is left as it was.
  if (fd < 0 && errno == ENXIO) {
    std::fprintf(stderr, "palmtop: no trace: nothing reads the FIFO %s\n", file.c_str());
    return true;
  }
  if (fd < 0) {
    error = "cannot write trace file " + file;
    return false;
  }
  // Resolved only after the open, since realpath needs the file to exist. The result can be longer
  // than the name given, hence the second length check.
  std::string path = RealPath(file);
  if (path.empty()) path = file;
  if (path.size() >= s.traceFile.size()) {
    close(fd);
    error = "trace file name too long";
    return false;
  }
  // F_SETFL replaces the status flags, so O_NONBLOCK has to be named again or writes could block.
  fcntl(fd, F_SETFL, O_APPEND | O_NONBLOCK);  // after the programs' lines, as theirs are
  if (launcherTrace >= 0) close(launcherTrace);
  launcherTrace = fd;
  std::memcpy(s.traceFile.data(), path.c_str(), path.size() + 1);
  return true;
}

std::string DosPathOf(dos::DriveTable& drives, const std::string& hostFile) {
  const std::string directory = hostFile.substr(0, hostFile.rfind('/'));
  const std::string name = hostFile.substr(hostFile.rfind('/') + 1);
  // Tested before any mapping, so a name that is not 8.3 uses up no drive letter.
  if (!dos::IsValidName(name)) return {};
  for (int i = 0; i < dos::DriveCount; ++i) {
    // Only the file's own directory counts: with C: on /home/u, /home/u/GAME.EXE is C:\GAME.EXE,
    // but a file in /home/u/bin needs a drive of its own.
    if (dos::DriveDirectory(drives, i) == directory)
      return std::string(1, static_cast<char>('A' + i)) + ":\\" + name;
  }
  const char letter = FreeLetter(drives);
  if (letter == 0 || !dos::MapDrive(drives, letter, directory)) return {};
  return std::string(1, letter) + ":\\" + name;
}

std::optional<ResolvedProgram> ResolveLaunchProgram(dos::DriveTable& drives,
                                                    const std::string& program,
                                                    std::string& error) {
  // Set ahead for the early returns below. It stays set on success too, so the caller must judge
  // by the returned value and not by the text.
  error = "program not found: " + program;
  // A path whose letter has no drive is not refused here but tried as a host file name.
  if (LooksLikeDosPath(program) &&
      !dos::DriveDirectory(drives, dos::DriveIndex(program[0])).empty()) {
    auto found = dos::ResolveProgram(drives, dos::ProgramDrive(program), program);
    if (!found) return {};
    return ResolvedProgram{*found, program};
  }
  // Links are followed first, so the 8.3 rule applies to the name of the link's target.
  const std::string real = RealPath(program);
  struct stat st {};
  if (real.empty() || stat(real.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
  ResolvedProgram resolved{real, DosPathOf(drives, real)};
  if (resolved.argument0.empty()) {
    error = "program name is not a DOS 8.3 name: " + program;
    return {};
  }
  return resolved;
}

// Says nothing when it cannot set the variable. It may map one more drive, which takes a free
// letter from later calls of DosPathOf.
void SetLoaderVariable(dos::DriveTable& drives, const std::string& loader) {
  if (std::getenv("CGAGRAPH") != nullptr || access(loader.c_str(), X_OK) != 0) return;
  const std::string dosLoader = DosPathOf(drives, loader);
  if (!dosLoader.empty()) setenv("CGAGRAPH", dosLoader.c_str(), 1);
}

void EndWithSignals(Program* program) {
  // Set before the handlers go in, so that none runs without it. The pid is read when the signal
  // comes, so this may be called before the program starts.
  running = program;
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaction(sig, &action, nullptr);
}

// Waits for the program's end, so a program still running has to be ended first or this blocks.
ProgramWatch::~ProgramWatch() {
  Join();
}

bool ProgramWatch::Start(Session& session, Program& program) {
  // Both pointers are set before the thread exists, because it reads them straight away. Session
  // and program must outlive the thread.
  session_ = &session;
  program_ = &program;
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return false;
  pthread_attr_setstacksize(&attributes, WatchStackBytes);
  running_ = pthread_create(&thread_, &attributes, Watch, this) == 0;
  pthread_attr_destroy(&attributes);
  return running_;
}

void ProgramWatch::Join() {
  if (running_) pthread_join(thread_, nullptr);
  // Cleared so that the destructor does not join a second time after an explicit Join.
  running_ = false;
}

void* ProgramWatch::Watch(void* self) {
  auto& watch = *static_cast<ProgramWatch*>(self);
  Session& s = *watch.session_;
  Program& program = *watch.program_;
  const int status = dos::WaitProgram(program.pid);
  // Under the lock when it can be had, so that a waiter sees the end at once;
  // one kept from the launcher (or damaged) must not keep the end unseen.
  SessionLock lock(s, WatchLockNanoseconds);
  // The status is stored before the atomic flag: whoever sees ended as true also sees the final
  // status.
  program.status = status < 0 ? StatusLauncherError : status;
  program.ended = true;
  NotifyChange(s);
  AnnounceChange(s.screenSerial);  // wakes the window
  return nullptr;
}

bool StartProgram(Session& s, Program& program, const ResolvedProgram& resolved,
                  const std::vector<std::string>& arguments, ProgramWatch& watch) {
  std::vector<std::string> args{resolved.argument0};
  args.insert(args.end(), arguments.begin(), arguments.end());
  // Without waiting: a full pipe costs the line, never the run.
  WriteTraceLine(launcherTrace, "palmtop " + dos::StartLine(resolved.argument0, args));
  program.pid = dos::SpawnProgram(resolved.hostFile, args, 0);
  if (program.pid < 0) return false;
  // Without the watch nothing would set ended, so the program just started is killed again.
  if (!watch.Start(s, program)) {
    EndProgramGroup(program);
    return false;
  }
  return true;
}

}  // namespace palmtop
