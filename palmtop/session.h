#pragma once
// One virtual palmtop, shared by the launcher and every program that runs in
// it: the screen, the graphics service's state, the keyboard, the clipboard,
// the clock, the drives and the machine's model. It lives in shared memory;
// a program finds it through the environment variable PALMTOP_SESSION, which
// names two inherited descriptors: the memory and the launcher's lifeline.
//
// Every process of the palmtop can write this memory, and one that dies or
// goes wrong may leave anything in it. So flags are bytes, set when not 0 (a
// bool holding another value is undefined), waiting uses no state that a
// dead peer could leave half-changed, and what a process reads is checked
// (SessionFault) before it is used.

#include <pthread.h>
#include <sys/types.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "palmtop/screen.h"

namespace palmtop {

constexpr uint32_t SessionMagic = 0x504C4D31;  // "PLM1"
constexpr uint32_t SessionVersion = 2;         // the record's layout
constexpr const char* SessionVariable = "PALMTOP_SESSION";
constexpr std::size_t HostPathCapacity = 1024;
constexpr std::size_t ClipboardCapacity = 8192;
constexpr std::size_t KeyBufferCapacity = 16;

enum class Model : uint8_t { Hp200, Hp100, Hp95, Pc };
enum class ClipboardMode : uint8_t { On, Off, Iret, Busy };

struct Keyboard {
  std::array<uint16_t, KeyBufferCapacity> buffer{};
  uint8_t head = 0;
  uint8_t count = 0;
  // Port 60h. A scripted key shows `portCode` for `portHeldReads` more reads,
  // then portCode + 80h; `portHeld` stays set until the release was shown.
  uint8_t portCode = 0;
  uint8_t portHeldReads = 0;
  uint8_t portHeld = 0;
  // Window front-end: the make code of the physical key held now, 0 for none.
  uint8_t windowHeld = 0;
};

enum class WaitKind : uint8_t { None, Read, Check };

// The hand-over between a program that needs the next scripted key and the
// launcher that owns the script. A program raises `request` and sleeps until
// `answer` equals it.
struct KeyDriver {
  uint8_t scripted = 0;  // headless: keys come from the script alone
  uint32_t request = 0;
  uint32_t answer = 0;
  WaitKind waiting = WaitKind::None;
  pid_t waitingPid = 0;
  uint8_t exhausted = 0;  // the script ran out while a program waited
  // CLOCK_MONOTONIC nanoseconds of the last moment a program was waiting.
  int64_t lastWait = 0;
};

struct Clipboard {
  uint8_t open = 0;
  uint8_t hasText = 0;
  uint32_t size = 0;
  std::array<uint8_t, ClipboardCapacity> text{};
  uint32_t serial = 0;  // changes whenever the text changes
};

struct Session {
  uint32_t magic = 0;
  uint32_t version = 0;
  pid_t launcher = 0;
  pthread_mutex_t lock;  // process-shared and robust; guards keyboard, driver, clipboard
  // Bumped by NotifyChange after any change of the above; a futex word, so a
  // waiter or waker that dies leaves nothing behind but a count.
  alignas(SharedWordAlignment) uint32_t changes = 0;

  Screen screen;
  uint32_t screenSerial = 0;  // bumped after each drawing call
  uint8_t resident = 1;       // graphics service loaded

  Keyboard keyboard;
  KeyDriver driver;
  Clipboard clipboard;
  ClipboardMode clipboardMode = ClipboardMode::On;
  Model model = Model::Hp200;

  // Local time in seconds since 1970 (as if UTC) at `clockStart`, a
  // CLOCK_MONOTONIC second count; a fixed clock does not run.
  int64_t clockBase = 0;
  int64_t clockStart = 0;
  uint8_t clockFixed = 0;

  std::array<std::array<char, HostPathCapacity>, 26> drives{};  // "" = unmapped
  int64_t heapLimit = -1;    // bytes each program may take, -1 unlimited
  int64_t writeBudget = -1;  // DOS file bytes that may still be written, -1 unlimited
  std::array<char, HostPathCapacity> traceFile{};
};

// Creates a fresh session in an anonymous shared memory file, and the
// session's lifeline: a pipe whose write end only the owner holds (it is
// closed on exec), so that a program can tell that its launcher has ended.
// The memory and the lifeline's read end stay open (and inheritable) for the
// life of the owner.
class SessionOwner {
 public:
  SessionOwner();
  ~SessionOwner();
  SessionOwner(const SessionOwner&) = delete;
  SessionOwner& operator=(const SessionOwner&) = delete;

  bool ok() const { return session_ != nullptr; }
  Session& session() { return *session_; }
  int fd() const { return fd_; }
  // The value for PALMTOP_SESSION: "MEMORY,LIFELINE", two descriptors.
  std::string variable() const;

 private:
  Session* session_ = nullptr;
  int fd_ = -1;
  std::array<int, 2> lifeline_{-1, -1};  // read end, write end
};

// The session named by PALMTOP_SESSION, mapped once per process; nullptr when
// the program runs outside any session.
Session* AttachSession();

// Lets a test run the services on a session of its own (or none).
void SetSessionForTesting(Session* session);

// Initialises the process-shared lock of a session in memory that the caller
// provides (SessionOwner uses it; tests may too).
void InitSession(Session& session);

// Host clock helpers.
int64_t MonotonicNanoseconds();
int64_t SessionLocalTime(const Session& session);  // seconds, local, as if UTC

// What became of an attempt to take the session's lock.
enum class LockResult : uint8_t {
  Taken,    // held now, also from a program that died holding it
  Held,     // another process kept it for the whole wait
  Damaged,  // its memory holds what no lock holds: nothing was waited for
};
// How long a program waits for the lock before it ends: far beyond any
// service call, which holds it for microseconds.
constexpr int64_t LockWaitNanoseconds = 10'000'000'000;
// The status of a program that ended because the lock was kept from it.
constexpr int StatusLockKept = 126;

// What is wrong with the lock's own memory (a kind of lock or an owner that
// no lock of a session has), or nullptr.
const char* LockFault(const Session& session);
// Takes the lock within LockWaitNanoseconds, else ends this program: one
// line on standard error, then 126 when the lock was kept from it, 125 when
// the lock is damaged.
void LockSession(Session& session);
// Takes the lock unless `nanoseconds` pass first or the lock is damaged.
LockResult LockSessionWithin(Session& session, int64_t nanoseconds);
// Lets go of a lock taken by either; a lock damaged while held is left.
void UnlockSession(Session& session);
// With the lock held: sleeps until the next NotifyChange or until
// `nanoseconds` pass (it may also wake early; callers look again), then
// takes the lock again as LockSession does.
void WaitForChange(Session& session, int64_t nanoseconds);
// The same, but gives up retaking the lock after `lockNanoseconds` more,
// the lock not held. For the launcher, which a program that keeps the lock
// must not hold up for ever.
LockResult WaitForChangeWithin(Session& session, int64_t nanoseconds, int64_t lockNanoseconds);
// Wakes every process waiting for a change. Never blocks.
void NotifyChange(Session& session);

// Whether the launcher that owns the session has ended. A session attached
// through PALMTOP_SESSION asks its lifeline, which a launcher that is a
// zombie not yet reaped cannot fool; one without a lifeline asks the
// launcher's process id.
bool LauncherGone(const Session& session);

// What is wrong with the session's values, or nullptr when every value a
// process reads is in range: buffer indices and sizes, kinds, texts
// terminated within their buffers, clock and wait times the host clock could
// have given. Cheap enough to run before every service call.
const char* SessionFault(const Session& session);
// Ends this program because its session is damaged: one line on standard
// error naming `fault`, then status 125.
[[noreturn]] void EndDamaged(const char* fault);
// EndDamaged when SessionFault finds something.
void CheckSession(const Session& session);
// A test may catch the damage instead: the handler is called in place of
// ending the process and must not return (it throws). nullptr restores the
// ending.
using DamageHandler = void (*)(const char* fault);
void SetDamageHandlerForTesting(DamageHandler handler);
// The handler set, for the session's other ends that report as EndDamaged does.
DamageHandler CurrentDamageHandler();

// The session's trace file opened for appending, or -1 when there is none.
int OpenTraceFile(const Session& session);
// Appends one line (its newline added) with one write, so that lines of
// several programs never mix.
void WriteTraceLine(int fd, std::string_view line);

// The lock for a scope. Taken as LockSession takes it, or within a bound:
// then `held` tells whether it was.
class SessionLock {
 public:
  explicit SessionLock(Session& s) : s_(s) { LockSession(s_); }
  SessionLock(Session& s, int64_t nanoseconds) : s_(s), held_(false) { Retry(nanoseconds); }
  ~SessionLock() { Unlock(); }
  SessionLock(const SessionLock&) = delete;
  SessionLock& operator=(const SessionLock&) = delete;

  bool held() const { return held_; }
  // Lets go before the scope ends.
  void Unlock() {
    if (held_) UnlockSession(s_);
    held_ = false;
  }
  // Tries again to take it, within a bound; Taken when it is held already.
  LockResult Retry(int64_t nanoseconds) {
    if (held_) return LockResult::Taken;
    const LockResult result = LockSessionWithin(s_, nanoseconds);
    held_ = result == LockResult::Taken;
    return result;
  }
  // WaitForChangeWithin when it is held, else Retry.
  LockResult Wait(int64_t nanoseconds, int64_t lockNanoseconds) {
    if (!held_) return Retry(lockNanoseconds);
    const LockResult result = WaitForChangeWithin(s_, nanoseconds, lockNanoseconds);
    held_ = result == LockResult::Taken;
    return result;
  }

 private:
  Session& s_;
  bool held_ = true;
};

}  // namespace palmtop
