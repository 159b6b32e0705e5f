// palmtop: runs a program on a fresh virtual palmtop.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "palmtop/dos.h"
#include "palmtop/launcher.h"

namespace {

using palmtop::StatusLauncherError;

palmtop::Program* running = nullptr;

int Fail(const std::string& message) {
  std::fprintf(stderr, "palmtop: %s\n", message.c_str());
  return StatusLauncherError;
}

// Whatever ends the launcher ends the programs with it.
void OnSignal(int signal) {
  if (running != nullptr && running->pid > 0) kill(-running->pid, SIGKILL);
  _exit(128 + signal);
}

std::string RealDirectory(const std::string& path) {
  char resolved[PATH_MAX];
  if (realpath(path.c_str(), resolved) == nullptr) return {};
  struct stat st {};
  if (stat(resolved, &st) != 0 || !S_ISDIR(st.st_mode)) return {};
  return resolved;
}

bool LooksLikeDosPath(const std::string& p) {
  return p.size() >= 2 && p[1] == ':' && palmtop::dos::DriveIndex(p[0]) >= 0;
}

// The highest letter no drive uses.
char FreeLetter(const palmtop::dos::DriveTable& drives) {
  for (int i = palmtop::dos::DriveCount - 1; i >= 0; --i)
    if (palmtop::dos::DriveDirectory(drives, i).empty()) return static_cast<char>('A' + i);
  return 0;
}

// The DOS path of a host file, mapping its directory to a free letter when it
// lies on no mapped drive. Empty when that cannot be done.
std::string DosPathOf(palmtop::dos::DriveTable& drives, const std::string& hostFile) {
  std::string directory = hostFile.substr(0, hostFile.rfind('/'));
  std::string name = hostFile.substr(hostFile.rfind('/') + 1);
  if (!palmtop::dos::IsValidName(name)) return {};
  for (int i = 0; i < palmtop::dos::DriveCount; ++i) {
    if (palmtop::dos::DriveDirectory(drives, i) == directory)
      return std::string(1, static_cast<char>('A' + i)) + ":\\" + name;
  }
  char letter = FreeLetter(drives);
  if (letter == 0 || !palmtop::dos::MapDrive(drives, letter, directory)) return {};
  return std::string(1, letter) + ":\\" + name;
}

std::string LauncherDirectory() {
  char self[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return {};
  self[n] = '\0';
  std::string path = self;
  return path.substr(0, path.rfind('/'));
}

}  // namespace

int main(int argc, char** argv) {
  palmtop::LaunchOptions options;
  std::string error;
  if (!palmtop::ParseLaunchOptions(argc, argv, options, error)) return Fail(error);
  if (options.help) {
    std::fputs(palmtop::LaunchUsage(), stdout);
    return 0;
  }

  palmtop::SessionOwner owner;
  if (!owner.ok()) return Fail("cannot create the session's shared memory");
  palmtop::Session& s = owner.session();
  for (auto& [letter, dir] : options.drives) {
    std::string real = RealDirectory(dir);
    if (real.empty())
      return Fail("drive " + std::string(1, letter) + ": no such directory: " + dir);
    if (!palmtop::dos::MapDrive(s.drives, letter, real))
      return Fail("drive " + std::string(1, letter) + ": path too long: " + dir);
  }
  s.model = options.model;
  s.resident = options.cgagraph;
  s.clipboardMode = options.clipboard;
  s.heapLimit = options.heap;
  s.writeBudget = options.writeLimit;
  if (options.clock) {
    s.clockBase = *options.clock;
    s.clockFixed = false;
    s.clockStart = palmtop::MonotonicNanoseconds() / 1000000000;
  }

  bool headless = options.headless || !palmtop::WindowAvailable();
  s.driver.scripted = headless;
  if (headless && options.clock) s.clockFixed = true;
  s.driver.lastWait = palmtop::MonotonicNanoseconds();

  if (!options.trace.empty()) {
    if (options.trace.size() >= s.traceFile.size()) return Fail("trace file name too long");
    int fd = open(options.trace.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return Fail("cannot write trace file " + options.trace);
    close(fd);
    char real[PATH_MAX];
    std::string path = realpath(options.trace.c_str(), real) ? real : options.trace;
    if (path.size() >= s.traceFile.size()) return Fail("trace file name too long");
    std::memcpy(s.traceFile.data(), path.c_str(), path.size() + 1);
  }

  // The program: a DOS path on a mapped drive, or a host file.
  std::string argument0;
  std::string hostProgram;
  if (LooksLikeDosPath(options.program) &&
      !palmtop::dos::DriveDirectory(s.drives, palmtop::dos::DriveIndex(options.program[0]))
           .empty()) {
    auto found = palmtop::dos::ResolveProgram(s.drives, palmtop::dos::ProgramDrive(options.program),
                                              options.program);
    if (!found) return Fail("program not found: " + options.program);
    hostProgram = *found;
    argument0 = options.program;
  } else {
    char real[PATH_MAX];
    struct stat st {};
    if (realpath(options.program.c_str(), real) == nullptr || stat(real, &st) != 0 ||
        !S_ISREG(st.st_mode))
      return Fail("program not found: " + options.program);
    hostProgram = real;
    argument0 = DosPathOf(s.drives, hostProgram);
    if (argument0.empty()) return Fail("program name is not a DOS 8.3 name: " + options.program);
  }

  if (std::getenv("CGAGRAPH") == nullptr) {
    std::string loader = LauncherDirectory() + "/cgagraph";
    std::string dosLoader = access(loader.c_str(), X_OK) == 0 ? DosPathOf(s.drives, loader) : "";
    if (!dosLoader.empty()) setenv("CGAGRAPH", dosLoader.c_str(), 1);
  }
  setenv(palmtop::SessionVariable, owner.variable().c_str(), 1);

  std::vector<std::string> args{argument0};
  args.insert(args.end(), options.arguments.begin(), options.arguments.end());

  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaction(sig, &action, nullptr);

  if (const int trace = palmtop::OpenTraceFile(s); trace >= 0) {
    palmtop::WriteTraceLine(trace, "palmtop " + palmtop::dos::StartLine(argument0, args));
    close(trace);
  }

  palmtop::Program program;
  program.pid = palmtop::dos::SpawnProgram(hostProgram, args, 0);
  if (program.pid < 0) return Fail("cannot start " + options.program);
  running = &program;

  std::thread watcher([&] {
    int status = palmtop::dos::WaitProgram(program.pid);
    palmtop::SessionLock lock(s);
    program.status = status < 0 ? StatusLauncherError : status;
    program.ended = true;
    palmtop::NotifyChange(s);
  });

  int status = headless ? palmtop::RunHeadless(s, program, options)
                        : palmtop::RunWindow(s, program, options);
  palmtop::EndProgramGroup(program);
  watcher.join();
  running = nullptr;
  return status;
}
