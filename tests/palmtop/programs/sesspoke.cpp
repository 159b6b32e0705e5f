// A program for the launcher's end-to-end tests that damages its own session,
// as a peer gone wrong would, and then goes on as a program does:
//
//   sesspoke FIELD [--quiet]
//   sesspoke hold
//
// FIELD is "head" (the keyboard buffer's index) or "lastWait" (the last key
// wait's time). Then it reads a key, or, with --quiet, makes no call at all
// for a minute, so that only the launcher can notice. "hold" takes the
// session's lock and keeps it for a minute.
#include <unistd.h>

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
