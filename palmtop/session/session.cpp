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

// Far beyond any clock the launcher sets (year 9999 is below 2^38), and small
// enough that the clock's sums cannot overflow.
constexpr int64_t MaxClockSeconds = int64_t{1} << 40;

Session* testSession = nullptr;
bool testSessionSet = false;
DamageHandler damageHandler = nullptr;

// What PALMTOP_SESSION named, once it was looked at.
Session* environmentSession = nullptr;
int environmentLifeline = -1;

long Futex(uint32_t* word, int operation, uint32_t value, const timespec* timeout) {
  return syscall(SYS_futex, word, operation, value, timeout, nullptr, 0);
}

// A descriptor number from the variable's text, or -1.
int Descriptor(std::string_view text) {
  int fd = -1;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), fd);
  if (ec != std::errc() || end != text.data() + text.size() || fd < 0 || fd > 65535) return -1;
  return fd;
}

Session* MapSession(int fd) {
  struct stat st {};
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

}  // namespace

void InitSession(Session& session) {
  pthread_mutexattr_t ma;
  pthread_mutexattr_init(&ma);
  pthread_mutexattr_setpshared(&ma, PTHREAD_PROCESS_SHARED);
  // A program that dies holding the lock must not freeze the palmtop.
  pthread_mutexattr_setrobust(&ma, PTHREAD_MUTEX_ROBUST);
  pthread_mutex_init(&session.lock, &ma);
  pthread_mutexattr_destroy(&ma);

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

SessionOwner::SessionOwner() {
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
    session_->magic = 0;
    munmap(session_, sizeof(Session));
  }
  for (int fd : {fd_, lifeline_[0], lifeline_[1]})
    if (fd >= 0) close(fd);
}

std::string SessionOwner::variable() const {
  return std::to_string(fd_) + "," + std::to_string(lifeline_[0]);
}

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

int64_t SessionLocalTime(const Session& session) {
  if (session.clockFixed != 0) return session.clockBase;
  return session.clockBase + (MonotonicNanoseconds() / 1000000000 - session.clockStart);
}

void LockSession(Session& session) {
  if (pthread_mutex_lock(&session.lock) == EOWNERDEAD) pthread_mutex_consistent(&session.lock);
}

bool LockSessionWithin(Session& session, int64_t nanoseconds) {
  const int64_t at = MonotonicNanoseconds() + std::max<int64_t>(nanoseconds, 0);
  const timespec deadline{static_cast<time_t>(at / 1000000000), static_cast<long>(at % 1000000000)};
  int result = 0;
  do {
    result = pthread_mutex_clocklock(&session.lock, CLOCK_MONOTONIC, &deadline);
  } while (result == EINTR);
  if (result == EOWNERDEAD) pthread_mutex_consistent(&session.lock);
  return result == 0 || result == EOWNERDEAD;
}

namespace {

// Lets go of the lock and sleeps until the next NotifyChange or `nanoseconds`.
void SleepUnlocked(Session& session, int64_t nanoseconds) {
  // Read under the lock, so that a change made after it was let go wakes the
  // wait (the word no longer holds `seen`) instead of being missed.
  const uint32_t seen = std::atomic_ref<uint32_t>(session.changes).load();
  pthread_mutex_unlock(&session.lock);
  const int64_t wait = std::max<int64_t>(nanoseconds, 0);
  const timespec timeout{static_cast<time_t>(wait / 1000000000),
                         static_cast<long>(wait % 1000000000)};
  Futex(&session.changes, FUTEX_WAIT, seen, &timeout);
}

}  // namespace

void WaitForChange(Session& session, int64_t nanoseconds) {
  SleepUnlocked(session, nanoseconds);
  LockSession(session);
}

bool WaitForChangeWithin(Session& session, int64_t nanoseconds, int64_t lockNanoseconds) {
  SleepUnlocked(session, nanoseconds);
  return LockSessionWithin(session, lockNanoseconds);
}

void NotifyChange(Session& session) {
  std::atomic_ref<uint32_t>(session.changes).fetch_add(1);
  Futex(&session.changes, FUTEX_WAKE, INT_MAX, nullptr);
}

bool LauncherGone(const Session& session) {
  if (&session == environmentSession && environmentLifeline >= 0) {
    pollfd lifeline{environmentLifeline, POLLIN, 0};
    // Nothing is ever written: the only news is the last write end closing.
    if (poll(&lifeline, 1, 0) == 1 && (lifeline.revents & POLLHUP) != 0) return true;
    if ((lifeline.revents & POLLNVAL) == 0) return false;
  }
  return session.launcher > 0 && kill(session.launcher, 0) != 0 && errno == ESRCH;
}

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

int OpenTraceFile(const Session& session) {
  if (session.traceFile[0] == '\0' || !Terminated(session.traceFile)) return -1;
  return open(session.traceFile.data(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
}

void WriteTraceLine(int fd, std::string_view line) {
  if (fd < 0) return;
  std::string text(line);
  text += '\n';
  ssize_t ignored = write(fd, text.data(), text.size());
  (void)ignored;
}

}  // namespace palmtop
