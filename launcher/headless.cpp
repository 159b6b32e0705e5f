#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <optional>

#include "launcher/launcher.h"
#include "launcher/screenshot.h"
#include "palmtop/graphics.h"
#include "palmtop/keyboard.h"

namespace palmtop {

namespace {

constexpr int64_t PollNanoseconds = 50'000'000;

void Shoot(const Session& session, const std::string& name) {
  std::string error;
  if (!WriteScreenshot(name, ComposeScreen(session.screen), error))
    std::fprintf(stderr, "palmtop: %s\n", error.c_str());
}

// A program kept the lock for the whole timeout: it can neither end nor wait.
int HeldTooLong(Session& session, const Program& program, const LaunchOptions& options) {
  EndProgramGroup(program);
  std::fprintf(stderr, "palmtop: a program held the session for %d s\n", options.timeout);
  if (!options.screenshot.empty()) Shoot(session, options.screenshot);
  return StatusTimeout;
}

int Damaged(const Program& program, const char* fault) {
  EndProgramGroup(program);
  std::fprintf(stderr, "palmtop: the session's memory is damaged (%s); the programs end\n", fault);
  return StatusLauncherError;
}

bool EndsWithin(const Program& program, int64_t nanoseconds) {
  const int64_t until = MonotonicNanoseconds() + nanoseconds;
  while (!program.ended && MonotonicNanoseconds() < until) usleep(1000);
  return program.ended;
}

// Takes the lock again after a sleep of `sleep`, looking every poll whether
// the program has ended meanwhile (a program that could not take it either
// ends by itself and says why). Nothing when the lock is held.
std::optional<int> Retake(SessionLock& lock, Session& session, const Program& program,
                          const LaunchOptions& options, int64_t sleep) {
  const int64_t timeout = static_cast<int64_t>(options.timeout) * 1000000000;
  const int64_t since = MonotonicNanoseconds();
  for (LockResult r = lock.Wait(sleep, PollNanoseconds);; r = lock.Retry(PollNanoseconds)) {
    if (r == LockResult::Taken) return {};
    // A program that found the damage first says so itself as it ends.
    if (r == LockResult::Damaged && !EndsWithin(program, PollNanoseconds))
      return Damaged(program, "session lock damaged");
    if (program.ended) {
      if (!options.screenshot.empty()) Shoot(session, options.screenshot);
      return program.status;
    }
    if (MonotonicNanoseconds() - since > timeout) return HeldTooLong(session, program, options);
  }
}

}  // namespace

void EndProgramGroup(const Program& program) {
  if (program.pid > 0) kill(-program.pid, SIGKILL);
}

int RunHeadless(Session& session, Program& program, const LaunchOptions& options) {
  const std::vector<ScriptToken>& tokens = options.keys.tokens;
  std::size_t next = 0;
  const int64_t timeout = static_cast<int64_t>(options.timeout) * 1000000000;
  SessionLock lock(session, PollNanoseconds);
  if (!lock.held())
    if (std::optional<int> end = Retake(lock, session, program, options, 0)) return *end;
  for (;;) {
    KeyDriver& d = session.driver;
    if (program.ended) break;
    if (const char* fault = SessionFault(session)) {
      lock.Unlock();
      return Damaged(program, fault);
    }
    if (d.request == d.answer) {
      if (MonotonicNanoseconds() - d.lastWait > timeout) {
        lock.Unlock();
        EndProgramGroup(program);
        std::fprintf(stderr, "palmtop: the program neither ended nor waited for a key in %d s\n",
                     options.timeout);
        if (!options.screenshot.empty()) Shoot(session, options.screenshot);
        return StatusTimeout;
      }
      if (std::optional<int> end = Retake(lock, session, program, options, PollNanoseconds))
        return *end;
      continue;
    }
    // A program waits: hand it the next token, never more than one key.
    bool served = false;
    while (!served) {
      if (next >= tokens.size()) {
        d.exhausted = true;
        if (!options.screenshot.empty()) Shoot(session, options.screenshot);
        lock.Unlock();
        EndProgramGroup(program);
        return StatusScriptOut;
      }
      const ScriptToken& t = tokens[next++];
      switch (t.kind) {
        case ScriptToken::Kind::Shot:
          Shoot(session, t.shotName);
          break;
        case ScriptToken::Kind::PortOnly:
        case ScriptToken::Kind::Key:
          served = DeliverScriptedKey(session, t.code, t.portCode,
                                      t.kind == ScriptToken::Kind::PortOnly);
          break;
      }
    }
    d.answer = d.request;
    NotifyChange(session);
  }
  lock.Unlock();
  if (!options.screenshot.empty()) Shoot(session, options.screenshot);
  return program.status;
}

}  // namespace palmtop
