// The session in a web page. Every program start is an instance of its own
// of one module, and only one runs at a time: the page copies the session's
// record into each new instance and back when it ends (web/palmtop.js).
// There is no lock to share and nobody to wake; a wait hands control to the
// page, which serves keys and draws the screen (palmtop_wait).

#include <emscripten.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>

#include "palmtop/keyboard.h"
#include "palmtop/session.h"

// The page's side of a wait: it may suspend the program (Asyncify) until a
// key comes or `milliseconds` pass.
extern "C" void palmtop_wait(int32_t milliseconds);

namespace palmtop {

namespace {

Session webSession;
bool webSessionStarted = false;
Session* testSession = nullptr;
bool testSessionSet = false;

}  // namespace

void InitSession(Session& session) {
  session.changes = 0;
  session.magic = SessionMagic;
  session.version = SessionVersion;
  session.launcher = 1;
  session.clockStart = MonotonicNanoseconds() / 1000000000;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  session.clockBase = static_cast<int64_t>(now) + local.tm_gmtoff;
}

Session* AttachSession() {
  if (testSessionSet) return testSession;
  return webSessionStarted ? &webSession : nullptr;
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

// One program runs at a time: the lock is always free.
const char* LockFault(const Session&) {
  return nullptr;
}

void LockSession(Session&) {}

LockResult LockSessionWithin(Session&, int64_t) {
  return LockResult::Taken;
}

void UnlockSession(Session&) {}

void WaitForChange(Session&, int64_t nanoseconds) {
  const int64_t ms = std::clamp<int64_t>((nanoseconds + 999999) / 1000000, 0, INT32_MAX);
  palmtop_wait(static_cast<int32_t>(ms));
}

LockResult WaitForChangeWithin(Session& session, int64_t nanoseconds, int64_t) {
  WaitForChange(session, nanoseconds);
  return LockResult::Taken;
}

void NotifyChange(Session& session) {
  ++session.changes;
}

bool LauncherGone(const Session&) {
  return false;
}

// The page keeps no trace file.
int OpenTraceFile(const Session&) {
  return -1;
}

void WriteTraceLine(int, std::string_view) {}

}  // namespace palmtop

// The page's handles on this instance's session.
extern "C" {

EMSCRIPTEN_KEEPALIVE palmtop::Session* web_session() {
  return &palmtop::webSession;
}

EMSCRIPTEN_KEEPALIVE uint32_t web_session_size() {
  return sizeof(palmtop::Session);
}

// The record was copied in (or made afresh): programs may attach.
EMSCRIPTEN_KEEPALIVE void web_session_attach(int fresh) {
  if (fresh != 0) {
    palmtop::webSession = palmtop::Session{};
    palmtop::InitSession(palmtop::webSession);
  }
  palmtop::webSessionStarted = true;
}

}  // extern "C"
