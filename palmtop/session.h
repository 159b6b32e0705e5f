#pragma once
// One virtual palmtop, shared by the launcher and every program that runs in
// it: the screen, the graphics service's state, the keyboard, the clipboard,
// the clock, the drives and the machine's model. It lives in shared memory;
// a program finds it through the environment variable PALMTOP_SESSION, which
// names an inherited memory file descriptor.

#include <pthread.h>
#include <sys/types.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "palmtop/screen.h"

namespace palmtop {

constexpr uint32_t SessionMagic = 0x504C4D31;  // "PLM1"
constexpr uint32_t SessionVersion = 1;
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
  bool portHeld = false;
  // Window front-end: the make code of the physical key held now, 0 for none.
  uint8_t windowHeld = 0;
};

enum class WaitKind : uint8_t { None, Read, Check };

// The hand-over between a program that needs the next scripted key and the
// launcher that owns the script. A program raises `request` and sleeps on
// `changed` until `answer` equals it.
struct KeyDriver {
  bool scripted = false;  // headless: keys come from the script alone
  uint32_t request = 0;
  uint32_t answer = 0;
  WaitKind waiting = WaitKind::None;
  pid_t waitingPid = 0;
  bool exhausted = false;  // the script ran out while a program waited
  // CLOCK_MONOTONIC nanoseconds of the last moment a program was waiting.
  int64_t lastWait = 0;
};

struct Clipboard {
  bool open = false;
  bool hasText = false;
  uint32_t size = 0;
  std::array<uint8_t, ClipboardCapacity> text{};
  uint32_t serial = 0;  // changes whenever the text changes
};

struct Session {
  uint32_t magic = 0;
  uint32_t version = 0;
  pid_t launcher = 0;
  pthread_mutex_t lock;    // process-shared; guards keyboard, driver, clipboard
  pthread_cond_t changed;  // process-shared; any change of the above

  Screen screen;
  uint32_t screenSerial = 0;  // bumped after each drawing call
  bool resident = true;       // graphics service loaded

  Keyboard keyboard;
  KeyDriver driver;
  Clipboard clipboard;
  ClipboardMode clipboardMode = ClipboardMode::On;
  Model model = Model::Hp200;

  // Local time in seconds since 1970 (as if UTC) at `clockStart`, a
  // CLOCK_MONOTONIC second count; a fixed clock does not run.
  int64_t clockBase = 0;
  int64_t clockStart = 0;
  bool clockFixed = false;

  std::array<std::array<char, HostPathCapacity>, 26> drives{};  // "" = unmapped
  int64_t heapLimit = -1;    // bytes each program may take, -1 unlimited
  int64_t writeBudget = -1;  // DOS file bytes that may still be written, -1 unlimited
  std::array<char, HostPathCapacity> traceFile{};
};

// Creates a fresh session in an anonymous shared memory file. The descriptor
// stays open (and inheritable) for the life of the owner.
class SessionOwner {
 public:
  SessionOwner();
  ~SessionOwner();
  SessionOwner(const SessionOwner&) = delete;
  SessionOwner& operator=(const SessionOwner&) = delete;

  bool ok() const { return session_ != nullptr; }
  Session& session() { return *session_; }
  int fd() const { return fd_; }
  // The value for PALMTOP_SESSION.
  std::string variable() const;

 private:
  Session* session_ = nullptr;
  int fd_ = -1;
};

// The session named by PALMTOP_SESSION, mapped once per process; nullptr when
// the program runs outside any session.
Session* AttachSession();

// Lets a test run the services on a session of its own (or none).
void SetSessionForTesting(Session* session);

// Initialises the process-shared lock and condition of a session in memory
// that the caller provides (SessionOwner uses it; tests may too).
void InitSession(Session& session);

// Host clock helpers.
int64_t MonotonicNanoseconds();
int64_t SessionLocalTime(const Session& session);  // seconds, local, as if UTC

// Takes the lock, also from a program that died holding it.
void LockSession(Session& session);
// With the lock held: sleeps until the session changes or `nanoseconds` pass.
void WaitForChange(Session& session, int64_t nanoseconds);

// The session's trace file opened for appending, or -1 when there is none.
int OpenTraceFile(const Session& session);
// Appends one line (its newline added) with one write, so that lines of
// several programs never mix.
void WriteTraceLine(int fd, std::string_view line);

class SessionLock {
 public:
  explicit SessionLock(Session& s) : s_(s) { LockSession(s_); }
  ~SessionLock() { pthread_mutex_unlock(&s_.lock); }
  SessionLock(const SessionLock&) = delete;
  SessionLock& operator=(const SessionLock&) = delete;

 private:
  Session& s_;
};

}  // namespace palmtop
