// A program for the launcher's end-to-end tests that damages its own session,
// as a peer gone wrong would, and then goes on as a program does:
//
//   sesspoke FIELD [--quiet]
//   sesspoke hold
//   sesspoke detach | owner | garbage
//
// FIELD is "head" (the keyboard buffer's index) or "lastWait" (the last key
// wait's time). Then it reads a key, or, with --quiet, makes no call at all
// for a minute, so that only the launcher can notice. "hold" takes the
// session's lock and keeps it for a minute. The last three keep the lock from
// outside the program's process group, then read a key: "detach" starts a
// helper in a session of its own that takes the lock and keeps it for a
// minute (its pid printed as "HELPER pid"), "owner" writes the live process
// 1 into the lock word, "garbage" fills the lock with bytes no lock holds.
#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include <cstdint>
#include <cstdio>
#include <string>

#include "palmtop/session.h"
#include "platform/keyboard.h"
#include "platform/registers.h"

int main(int argc, char** argv) {
  palmtop::Session* session = palmtop::AttachSession();
  if (session == nullptr || argc < 2) return 2;
  const std::string field = argv[1];
  const bool quiet = argc > 2 && std::string(argv[2]) == "--quiet";
  // First, as the launcher may end this program as soon as it sees the damage.
  std::printf("PID %d\n", static_cast<int>(getpid()));
  std::fflush(stdout);
  if (field == "hold") {
    palmtop::LockSession(*session);
    sleep(60);
    return 3;
  }
  if (field == "detach") {
    int ready[2];
    if (pipe(ready) != 0) return 2;
    const pid_t helper = fork();
    if (helper == 0) {
      setsid();
      // Nothing of the run's output stays open in the helper.
      const int null = open("/dev/null", O_RDWR);
      for (int fd = 0; fd < 3; ++fd) dup2(null, fd);
      palmtop::LockSession(*session);
      ssize_t ignored = write(ready[1], "L", 1);
      (void)ignored;
      sleep(60);
      _exit(0);
    }
    char c = 0;
    if (helper < 0 || read(ready[0], &c, 1) != 1) return 2;
    std::printf("HELPER %d\n", static_cast<int>(helper));
    std::fflush(stdout);
  } else if (field == "owner") {
    __atomic_store_n(&session->lock.__data.__lock, 1, __ATOMIC_SEQ_CST);
  } else if (field == "garbage") {
    std::memset(static_cast<void*>(&session->lock), 0xA5, sizeof session->lock);
  }
  if (field == "detach" || field == "owner" || field == "garbage") {
    platform::Registers r;
    r.ax = 0x1000;
    platform::Interrupt(platform::KeyboardInterrupt, r);
    return 4;
  }
  {
    palmtop::SessionLock lock(*session);
    if (field == "head") {
      session->keyboard.head = 0xC8;
    } else if (field == "lastWait") {
      session->driver.lastWait = INT64_MAX;
    } else {
      return 2;
    }
    palmtop::NotifyChange(*session);
  }
  if (quiet) {
    sleep(60);
    return 3;
  }
  platform::Registers r;
  r.ax = 0x1000;
  platform::Interrupt(platform::KeyboardInterrupt, r);
  return 4;
}
