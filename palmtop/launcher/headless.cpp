/*
 * Runs a program with no window, feeding it keys from a parsed script and turning the way it ends
 * into an exit status. The loop works under the session lock and takes one of two paths each turn:
 * with no open key request it waits for a change, bounded by the timeout; with one it takes script
 * tokens until a key is delivered, then marks the request answered. Each return kills the program
 * group, except the one for a program that ended by itself.
 */
#include <signal.h>

#include <cerrno>
#include <cstdio>

#include "palmtop/graphics.h"
#include "palmtop/keyboard.h"
#include "palmtop/launcher.h"
#include "palmtop/screenshot.h"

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

}  // namespace

void EndProgramGroup(const Program& program) {
  // The negative number addresses the process group. The guard matters because a pid of 0 would
  // signal the launcher's own group and -1 would become pid 1.
  if (program.pid > 0) kill(-program.pid, SIGKILL);
}

int RunHeadless(Session& session, Program& program, const LaunchOptions& options) {
  const std::vector<ScriptToken>& tokens = options.keys.tokens;
  std::size_t next = 0;
  // Widened before the multiplication: 20 s is already 20,000,000,000 ns, beyond a 32-bit int.
  const int64_t timeout = static_cast<int64_t>(options.timeout) * 1000000000;
  if (!LockSessionWithin(session, timeout)) return HeldTooLong(session, program, options);
  for (;;) {
    KeyDriver& d = session.driver;
    if (program.ended) break;
    if (const char* fault = SessionFault(session)) {
      pthread_mutex_unlock(&session.lock);
      EndProgramGroup(program);
      std::fprintf(stderr, "palmtop: the session's memory is damaged (%s); the programs end\n",
                   fault);
      return StatusLauncherError;
    }
    if (d.request == d.answer) {
      if (MonotonicNanoseconds() - d.lastWait > timeout) {
        pthread_mutex_unlock(&session.lock);
        EndProgramGroup(program);
        std::fprintf(stderr, "palmtop: the program neither ended nor waited for a key in %d s\n",
                     options.timeout);
        if (!options.screenshot.empty()) Shoot(session, options.screenshot);
        return StatusTimeout;
      }
      if (!WaitForChangeWithin(session, PollNanoseconds, timeout))
        return HeldTooLong(session, program, options);
      continue;
    }
    // A program waits: hand it the next token, never more than one key.
    bool served = false;
    while (!served) {
      if (next >= tokens.size()) {
        d.exhausted = true;
        if (!options.screenshot.empty()) Shoot(session, options.screenshot);
        pthread_mutex_unlock(&session.lock);
        EndProgramGroup(program);
        return StatusScriptOut;
      }
      // A shot leaves served false, so "shot:a.png ENTER" writes the picture and delivers ENTER
      // within one request.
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
    // Set only after a delivery; equal counters send the next turn back to the waiting branch.
    d.answer = d.request;
    NotifyChange(session);
  }
  pthread_mutex_unlock(&session.lock);
  if (!options.screenshot.empty()) Shoot(session, options.screenshot);
  return program.status;
}

}  // namespace palmtop
