#include "palmtop/session.h"

#include <fcntl.h>
#include <linux/futex.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>

#include "palmtop/keyboard.h"

namespace palmtop {

namespace {

Session* testSession = nullptr;
bool testSessionSet = false;

// What PALMTOP_SESSION named, once it was looked at.
Session* environmentSession = nullptr;
// Stays -1 when the variable has no second number or that number is not a pipe; LauncherGone then
// relies on the process number alone.
int environmentLifeline = -1;

// The callers pass operations without the private flag, since the word lies in memory that several
// processes map.
long Futex(uint32_t* word, int operation, uint32_t value, const timespec* timeout) {
  return syscall(SYS_futex, word, operation, value, timeout, nullptr, 0);
}

// A descriptor number from the variable's text, or -1.
int Descriptor(std::string_view text) {
  int fd = -1;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), fd);
  // The whole text must be the number: "12x" stops before its end, an empty text is an error, and
  // "-3" parses but is negative.
  if (ec != std::errc() || end != text.data() + text.size() || fd < 0 || fd > 65535) return -1;
  return fd;
}

Session* MapSession(int fd) {
  struct stat st {};
  // The size is checked before mapping, because touching a mapped page that lies beyond the end of
  // the file raises SIGBUS.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
      st.st_size < static_cast<off_t>(sizeof(Session)))
    return nullptr;
  void* memory = mmap(nullptr, sizeof(Session), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (memory == MAP_FAILED) return nullptr;
  auto* session = static_cast<Session*>(memory);
  if (session->magic != SessionMagic || session->version != SessionVersion) {
    munmap(memory, sizeof(Session));
    return nullptr;
  }
  return session;
}

void AttachFromEnvironment() {
  const char* value = std::getenv(SessionVariable);
  if (value == nullptr) return;
  const std::string_view text = value;
  const std::size_t comma = text.find(',');
  // Without a comma the length is npos, which takes the whole text: "3" attaches with no lifeline,
  // while "3,4" gives memory 3 and lifeline 4.
  const int memory = Descriptor(text.substr(0, comma));
  if (memory < 0) return;
  environmentSession = MapSession(memory);
  if (environmentSession == nullptr || comma == std::string_view::npos) return;
  const int lifeline = Descriptor(text.substr(comma + 1));
  struct stat st {};
  if (lifeline >= 0 && fstat(lifeline, &st) == 0 && S_ISFIFO(st.st_mode))
    environmentLifeline = lifeline;
}

bool Terminated(const std::array<char, HostPathCapacity>& text) {
  return std::find(text.begin(), text.end(), '\0') != text.end();
}

void InitLock(pthread_mutex_t& lock) {
  pthread_mutexattr_t ma;
  pthread_mutexattr_init(&ma);
  pthread_mutexattr_setpshared(&ma, PTHREAD_PROCESS_SHARED);
  // A program that dies holding the lock must not freeze the palmtop.
  pthread_mutexattr_setrobust(&ma, PTHREAD_MUTEX_ROBUST);
  pthread_mutex_init(&lock, &ma);
  pthread_mutexattr_destroy(&ma);
}

// No task id reaches this (the kernel's own limit on process ids).
constexpr uint32_t TaskIdLimit = uint32_t{1} << 22;
constexpr uint32_t FutexTidMask = 0x3FFFFFFF;

// The C library trusts the lock's memory: a kind it does not expect sends it
// down paths that assert or wait on priorities. So the kind and the owner
// are looked at before each call into it.
int LockKind(const pthread_mutex_t& lock) {
  return __atomic_load_n(&lock.__data.__kind, __ATOMIC_RELAXED);
}

int ExpectedLockKind() {
  static const int kind = [] {
    pthread_mutex_t reference;
    InitLock(reference);
    const int k = LockKind(reference);
    pthread_mutex_destroy(&reference);
    return k;
  }();
  return kind;
}

// pthread_mutex_clocklock until `nanoseconds` from now.
int LockBy(pthread_mutex_t& lock, int64_t nanoseconds) {
  const int64_t at = MonotonicNanoseconds() + std::max<int64_t>(nanoseconds, 0);
  const timespec deadline{static_cast<time_t>(at / 1000000000), static_cast<long>(at % 1000000000)};
  int result = 0;
  do {
    result = pthread_mutex_clocklock(&lock, CLOCK_MONOTONIC, &deadline);
  } while (result == EINTR);
  return result;
}

[[noreturn]] void EndKept() {
  const std::string fault = "the session's lock was kept from this program for " +
                            std::to_string(LockWaitNanoseconds / 1000000000) + " s";
  if (const DamageHandler handler = CurrentDamageHandler()) handler(fault.c_str());
  const std::string line = "palmtop: " + fault + "; the program ends\n";
  signal(SIGPIPE, SIG_IGN);
  ssize_t ignored = write(STDERR_FILENO, line.data(), line.size());
  (void)ignored;
  _exit(StatusLockKept);
}

}  // namespace

void InitSession(Session& session) {
  InitLock(session.lock);
  session.changes = 0;
  session.magic = SessionMagic;
  session.version = SessionVersion;
  session.launcher = getpid();
  session.clockStart = MonotonicNanoseconds() / 1000000000;
  session.clockBase = [] {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return static_cast<int64_t>(now) + local.tm_gmtoff;
  }();
}

// Success returns from inside the innermost branch. A failure after the memory file exists falls
// through to the loop at the end, which closes what was opened and leaves session_ unset.
SessionOwner::SessionOwner() {
  // No close-on-exec flag: the descriptor must stay open under the same number in a started
  // program, because variable() passes only the number.
  fd_ = memfd_create("palmtop-session", 0);
  if (fd_ < 0) return;
  // Both ends closed on exec, then the read end handed on: the write end
  // must stay with this process alone.
  if (pipe2(lifeline_.data(), O_CLOEXEC) != 0) {
    lifeline_ = {-1, -1};
  } else if (fcntl(lifeline_[0], F_SETFD, 0) == 0 && ftruncate(fd_, sizeof(Session)) == 0) {
    void* memory = mmap(nullptr, sizeof(Session), PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
    if (memory != MAP_FAILED) {
      session_ = new (memory) Session();
      InitSession(*session_);
      return;
    }
  }
  for (int* fd : {&fd_, &lifeline_[0], &lifeline_[1]}) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
  }
}

SessionOwner::~SessionOwner() {
  if (session_ != nullptr) {
    // Clearing the magic makes MapSession refuse a later attach through a descriptor that is still
    // open elsewhere. Processes that mapped the memory earlier keep their mapping.
    session_->magic = 0;
    munmap(session_, sizeof(Session));
  }
  for (int fd : {fd_, lifeline_[0], lifeline_[1]})
    if (fd >= 0) close(fd);
}

std::string SessionOwner::variable() const {
  return std::to_string(fd_) + "," + std::to_string(lifeline_[0]);
}

// The static initialiser runs the lookup once per process, so a failed attach is not tried again
// and later changes to the variable have no effect.
Session* AttachSession() {
  if (testSessionSet) return testSession;
  static const bool attached = [] {
    AttachFromEnvironment();
    return true;
  }();
  (void)attached;
  return environmentSession;
}

void SetSessionForTesting(Session* session) {
  testSession = session;
  testSessionSet = true;
}

int64_t MonotonicNanoseconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// A fixed clock stands still at its base. Otherwise base 1000, start 50 and a monotonic clock at
// 65 seconds give 1015.
int64_t SessionLocalTime(const Session& session) {
  if (session.clockFixed != 0) return session.clockBase;
  return session.clockBase + (MonotonicNanoseconds() / 1000000000 - session.clockStart);
}

const char* LockFault(const Session& session) {
  if (LockKind(session.lock) != ExpectedLockKind()) return "session lock damaged";
  const auto word =
      static_cast<uint32_t>(__atomic_load_n(&session.lock.__data.__lock, __ATOMIC_RELAXED));
  if ((word & FutexTidMask) >= TaskIdLimit) return "session lock damaged";
  return nullptr;
}

void LockSession(Session& session) {
  switch (LockSessionWithin(session, LockWaitNanoseconds)) {
    case LockResult::Taken:
      return;
    case LockResult::Held:
      EndKept();
    case LockResult::Damaged:
      break;
  }
  EndDamaged("session lock damaged");
}

LockResult LockSessionWithin(Session& session, int64_t nanoseconds) {
  if (LockFault(session) != nullptr) return LockResult::Damaged;
  int result = pthread_mutex_trylock(&session.lock);  // the common case reads no clock
  if (result == EBUSY) result = LockBy(session.lock, nanoseconds);
  switch (result) {
    case 0:
      return LockResult::Taken;
    case EOWNERDEAD:
      pthread_mutex_consistent(&session.lock);
      return LockResult::Taken;
    case ETIMEDOUT:
      return LockResult::Held;
    default:  // not recoverable, or not a lock at all
      return LockResult::Damaged;
  }
}

void UnlockSession(Session& session) {
  if (LockKind(session.lock) == ExpectedLockKind()) pthread_mutex_unlock(&session.lock);
}

namespace {

// Lets go of the lock and sleeps until the next NotifyChange or `nanoseconds`.
void SleepUnlocked(Session& session, int64_t nanoseconds) {
  // Read under the lock, so that a change made after it was let go wakes the
  // wait (the word no longer holds `seen`) instead of being missed.
  const uint32_t seen = std::atomic_ref<uint32_t>(session.changes).load();
  UnlockSession(session);
  const int64_t wait = std::max<int64_t>(nanoseconds, 0);
  const timespec timeout{static_cast<time_t>(wait / 1000000000),
                         static_cast<long>(wait % 1000000000)};
  Futex(&session.changes, FUTEX_WAIT, seen, &timeout);
}

}  // namespace

// The caller must hold the lock, and holds it again on return. Other processes may have changed
// any field in between, so values read earlier are stale.
void WaitForChange(Session& session, int64_t nanoseconds) {
  SleepUnlocked(session, nanoseconds);
  LockSession(session);
}

LockResult WaitForChangeWithin(Session& session, int64_t nanoseconds, int64_t lockNanoseconds) {
  SleepUnlocked(session, nanoseconds);
  return LockSessionWithin(session, lockNanoseconds);
}

void NotifyChange(Session& session) {
  // The count goes up before the wake, so a waiter that has released the lock but is not yet
  // asleep finds a different value and returns at once.
  std::atomic_ref<uint32_t>(session.changes).fetch_add(1);
  Futex(&session.changes, FUTEX_WAKE, INT_MAX, nullptr);
}

bool LauncherGone(const Session& session) {
  if (&session == environmentSession && environmentLifeline >= 0) {
    pollfd lifeline{environmentLifeline, POLLIN, 0};
    // Nothing is ever written: the only news is the last write end closing.
    if (poll(&lifeline, 1, 0) == 1 && (lifeline.revents & POLLHUP) != 0) return true;
    // Neither hang-up nor a bad descriptor means the write end is still open. POLLNVAL means this
    // program has closed the descriptor, so the process number decides instead.
    if ((lifeline.revents & POLLNVAL) == 0) return false;
  }
  // Signal 0 only tests for existence. A failure with EPERM still proves that the process exists,
  // hence the test for ESRCH.
  return session.launcher > 0 && kill(session.launcher, 0) != 0 && errno == ESRCH;
}

int OpenTraceFile(const Session& session) {
  if (session.traceFile[0] == '\0' || !Terminated(session.traceFile)) return -1;
  // A FIFO that nobody reads fails at once instead of waiting for a reader.
  const int fd =
      open(session.traceFile.data(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644);
  if (fd >= 0) fcntl(fd, F_SETFL, O_APPEND);
  return fd;
}

void WriteTraceLine(int fd, std::string_view line) {
  if (fd < 0) return;
  std::string text(line);
  text += '\n';
  // A reader that has gone ends the trace, not the program: the write's
  // SIGPIPE is held back and taken away again.
  sigset_t pipeSignal, saved, pending;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipeSignal, &saved);
  sigpending(&pending);
  const bool alreadyPending = sigismember(&pending, SIGPIPE) == 1;
  const ssize_t written = write(fd, text.data(), text.size());
  if (written < 0 && errno == EPIPE && !alreadyPending) {
    const timespec now{};
    sigtimedwait(&pipeSignal, nullptr, &now);
  }
  pthread_sigmask(SIG_SETMASK, &saved, nullptr);
}

}  // namespace palmtop
