// Starting host programs: posix_spawn on a host path, never a shell.

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <csignal>

#include "palmtop/dos.h"

extern char** environ;

namespace palmtop::dos {
namespace {

// Owns a posix_spawnattr_t.
class SpawnAttributes {
 public:
  // `ok_` records whether init succeeded, and the destructor relies on it: destroying attributes
  // that were never initialised is undefined.
  SpawnAttributes() { ok_ = posix_spawnattr_init(&attributes_) == 0; }
  ~SpawnAttributes() {
    if (ok_) posix_spawnattr_destroy(&attributes_);
  }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;

  bool ok() const { return ok_; }
  posix_spawnattr_t* get() { return &attributes_; }

 private:
  posix_spawnattr_t attributes_;
  bool ok_ = false;
};

// The child starts with no signal blocked and the usual ones at their default,
// whatever the launcher blocks or ignores for itself.
bool PrepareSignals(posix_spawnattr_t* attributes) {
  sigset_t none;
  sigemptyset(&none);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (const int signal : {SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGALRM, SIGTERM, SIGCHLD, SIGUSR1,
                           SIGUSR2, SIGTSTP, SIGTTIN, SIGTTOU}) {
    sigaddset(&defaults, signal);
  }
  // These calls only store the sets; they take effect through the two signal flags that
  // SpawnProgram puts on the same attributes.
  return posix_spawnattr_setsigmask(attributes, &none) == 0 &&
         posix_spawnattr_setsigdefault(attributes, &defaults) == 0;
}

}  // namespace

pid_t SpawnProgram(const std::string& hostPath, std::span<const std::string> args,
                   pid_t processGroup) {
  struct stat info {};
  if (stat(hostPath.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return -1;

  std::vector<char*> argv;
  argv.reserve(args.size() + 2);
  // A program expects its own name in argv[0], so an empty list passes the path; otherwise args[0]
  // is that name.
  if (args.empty()) {
    argv.push_back(const_cast<char*>(hostPath.c_str()));
  }
  for (const std::string& arg : args) {
    // posix_spawn takes char* const[] but does not write through them.
    argv.push_back(const_cast<char*>(arg.c_str()));
  }
  argv.push_back(nullptr);

  SpawnAttributes attributes;
  if (!attributes.ok() || !PrepareSignals(attributes.get())) return -1;
  short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
  if (processGroup != InheritProcessGroup) {
    flags |= POSIX_SPAWN_SETPGROUP;
    if (posix_spawnattr_setpgroup(attributes.get(), processGroup) != 0) return -1;
  }
  if (posix_spawnattr_setflags(attributes.get(), flags) != 0) return -1;

  pid_t pid = -1;
  // posix_spawn returns an error number instead of -1, so any nonzero result is a failure. The
  // child gets this process's environment.
  if (posix_spawn(&pid, hostPath.c_str(), nullptr, attributes.get(), argv.data(), environ) != 0) {
    return -1;
  }
  return pid;
}

int WaitProgram(pid_t pid) {
  // waitpid takes 0 and negative values as a process group or any child, so the -1 of a failed
  // SpawnProgram must not reach it and reap some other child.
  if (pid <= 0) return -1;
  int status = 0;
  pid_t done;
  do {
    done = waitpid(pid, &status, 0);
  } while (done < 0 && errno == EINTR);
  if (done != pid) return -1;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // Death by a signal is told as shells do: SIGTERM, 15, gives 143. A program that itself exits
  // with 143 looks the same.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

// Blocks until the program ends; -1 covers both a failed start and a failed wait.
int RunProgram(const std::string& hostPath, std::span<const std::string> args) {
  const pid_t pid = SpawnProgram(hostPath, args);
  return pid < 0 ? -1 : WaitProgram(pid);
}

}  // namespace palmtop::dos
