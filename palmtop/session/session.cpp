#include "palmtop/session.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <new>

namespace palmtop {

namespace {

Session* testSession = nullptr;
bool testSessionSet = false;

}  // namespace

void InitSession(Session& session) {
  pthread_mutexattr_t ma;
  pthread_mutexattr_init(&ma);
  pthread_mutexattr_setpshared(&ma, PTHREAD_PROCESS_SHARED);
  // A program that dies holding the lock must not freeze the palmtop.
  pthread_mutexattr_setrobust(&ma, PTHREAD_MUTEX_ROBUST);
  pthread_mutex_init(&session.lock, &ma);
  pthread_mutexattr_destroy(&ma);

  pthread_condattr_t ca;
  pthread_condattr_init(&ca);
  pthread_condattr_setpshared(&ca, PTHREAD_PROCESS_SHARED);
  pthread_condattr_setclock(&ca, CLOCK_MONOTONIC);
  pthread_cond_init(&session.changed, &ca);
  pthread_condattr_destroy(&ca);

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
  if (ftruncate(fd_, sizeof(Session)) != 0) {
    close(fd_);
    fd_ = -1;
    return;
  }
  void* memory = mmap(nullptr, sizeof(Session), PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
  if (memory == MAP_FAILED) {
    close(fd_);
    fd_ = -1;
    return;
  }
  session_ = new (memory) Session();
  InitSession(*session_);
}

SessionOwner::~SessionOwner() {
  if (session_ != nullptr) {
    session_->magic = 0;
    munmap(session_, sizeof(Session));
  }
  if (fd_ >= 0) close(fd_);
}

std::string SessionOwner::variable() const {
  return std::to_string(fd_);
}

Session* AttachSession() {
  if (testSessionSet) return testSession;
  static Session* attached = []() -> Session* {
    const char* value = std::getenv(SessionVariable);
    if (value == nullptr || *value == '\0') return nullptr;
    char* end = nullptr;
    long fd = std::strtol(value, &end, 10);
    if (*end != '\0' || fd < 0 || fd > 65535) return nullptr;
    struct stat st {};
    if (fstat(static_cast<int>(fd), &st) != 0 || !S_ISREG(st.st_mode) ||
        st.st_size < static_cast<off_t>(sizeof(Session)))
      return nullptr;
    void* memory =
        mmap(nullptr, sizeof(Session), PROT_READ | PROT_WRITE, MAP_SHARED, static_cast<int>(fd), 0);
    if (memory == MAP_FAILED) return nullptr;
    auto* session = static_cast<Session*>(memory);
    if (session->magic != SessionMagic || session->version != SessionVersion) {
      munmap(memory, sizeof(Session));
      return nullptr;
    }
    return session;
  }();
  return attached;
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
  if (session.clockFixed) return session.clockBase;
  return session.clockBase + (MonotonicNanoseconds() / 1000000000 - session.clockStart);
}

void LockSession(Session& session) {
  if (pthread_mutex_lock(&session.lock) == EOWNERDEAD) pthread_mutex_consistent(&session.lock);
}

void WaitForChange(Session& session, int64_t nanoseconds) {
  const int64_t at = MonotonicNanoseconds() + nanoseconds;
  const timespec deadline{static_cast<time_t>(at / 1000000000), static_cast<long>(at % 1000000000)};
  if (pthread_cond_timedwait(&session.changed, &session.lock, &deadline) == EOWNERDEAD)
    pthread_mutex_consistent(&session.lock);
}

int OpenTraceFile(const Session& session) {
  if (session.traceFile[0] == '\0') return -1;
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
