#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <string>

#include "palmtop/keyboard.h"
#include "palmtop/session.h"

// The session's checks, the same for the host's session and the web page's.

namespace palmtop {

namespace {

// Far beyond any clock the launcher sets (year 9999 is below 2^38), and small
// enough that the clock's sums cannot overflow.
constexpr int64_t MaxClockSeconds = int64_t{1} << 40;

DamageHandler damageHandler = nullptr;

bool Terminated(const std::array<char, HostPathCapacity>& text) {
  return std::find(text.begin(), text.end(), '\0') != text.end();
}

}  // namespace

const char* SessionFault(const Session& session) {
  const Keyboard& kb = session.keyboard;
  if (kb.head >= KeyBufferCapacity || kb.count > KeyBufferCapacity)
    return "keyboard buffer index out of range";
  if (kb.portHeldReads > PortHoldReads) return "key held on the port too long";
  const KeyDriver& d = session.driver;
  if (d.waiting > WaitKind::Check) return "unknown kind of key wait";
  if (session.clipboard.size > ClipboardCapacity) return "clipboard size out of range";
  if (session.clipboardMode > ClipboardMode::Busy) return "unknown clipboard mode";
  if (session.model > Model::Pc) return "unknown machine model";
  if (session.launcher <= 0) return "no launcher process";
  if (session.heapLimit < -1 || session.writeBudget < -1) return "negative limit";
  // The monotonic clock only goes on, so times not past the last reading are
  // not in the future either: the clock is read again only for later ones.
  static std::atomic<int64_t> lastNow{0};
  auto future = [](int64_t nanoseconds) {
    if (nanoseconds <= lastNow.load(std::memory_order_relaxed)) return false;
    const int64_t now = MonotonicNanoseconds();
    lastNow.store(now, std::memory_order_relaxed);
    return nanoseconds > now;
  };
  if (d.lastWait < 0 || future(d.lastWait)) return "key wait time out of range";
  if (session.clockStart < 0 || session.clockStart > INT64_MAX / 1000000000 ||
      future(session.clockStart * 1000000000) || session.clockBase < 0 ||
      session.clockBase > MaxClockSeconds)
    return "clock out of range";
  if (!Terminated(session.traceFile)) return "trace file name not terminated";
  return nullptr;
}

void EndDamaged(const char* fault) {
  if (damageHandler != nullptr) damageHandler(fault);
  std::string line = "palmtop: the session's memory is damaged (";
  line += fault;
  line += "); the program ends\n";
  // A reader that is gone must not turn the 125 into a SIGPIPE.
  signal(SIGPIPE, SIG_IGN);
  ssize_t ignored = write(STDERR_FILENO, line.data(), line.size());
  (void)ignored;
  _exit(125);
}

void CheckSession(const Session& session) {
  if (const char* fault = SessionFault(session)) EndDamaged(fault);
}

void SetDamageHandlerForTesting(DamageHandler handler) {
  damageHandler = handler;
}

DamageHandler CurrentDamageHandler() {
  return damageHandler;
}

}  // namespace palmtop
