#include "palmtop/keyboard.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

namespace palmtop {

namespace {

// How long a check on the window's keyboard waits for a change before it
// answers "no key": long enough that a polling program stays idle, short
// enough to be within one frame.
constexpr int64_t CheckWaitNanoseconds = 10'000'000;
constexpr int64_t LauncherProbeNanoseconds = 1'000'000'000;

// A program whose launcher is gone has no one left to give it keys.
void EndIfOrphaned(Session& session) {
  if (session.launcher > 0 && kill(session.launcher, 0) != 0 && errno == ESRCH) _exit(125);
}

bool PassedOver(uint16_t code, bool extended) {
  return !extended && (code >> 8) > HighestStandardScan;
}

void DropPassedOver(Keyboard& kb, bool extended) {
  while (kb.count > 0 && PassedOver(kb.buffer[kb.head], extended)) {
    kb.head = static_cast<uint8_t>((kb.head + 1) % KeyBufferCapacity);
    --kb.count;
  }
}

// Raises a request for the next scripted key and sleeps until the launcher
// has served it. The launcher ends the program itself when the script is out.
void AwaitToken(Session& session, WaitKind kind) {
  KeyDriver& d = session.driver;
  uint32_t mine = ++d.request;
  d.waiting = kind;
  d.waitingPid = getpid();
  d.lastWait = MonotonicNanoseconds();
  pthread_cond_broadcast(&session.changed);
  while (d.answer != mine) {
    WaitForChange(session, LauncherProbeNanoseconds);
    if (d.answer != mine) EndIfOrphaned(session);
  }
  d.waiting = WaitKind::None;
  d.lastWait = MonotonicNanoseconds();
}

}  // namespace

uint16_t KeyRead(Session& session, bool extended) {
  SessionLock lock(session);
  Keyboard& kb = session.keyboard;
  for (;;) {
    DropPassedOver(kb, extended);
    if (kb.count > 0) {
      uint16_t code = kb.buffer[kb.head];
      kb.head = static_cast<uint8_t>((kb.head + 1) % KeyBufferCapacity);
      --kb.count;
      return code;
    }
    if (session.driver.scripted) {
      AwaitToken(session, WaitKind::Read);
    } else {
      session.driver.waiting = WaitKind::Read;
      WaitForChange(session, LauncherProbeNanoseconds);
      session.driver.waiting = WaitKind::None;
      EndIfOrphaned(session);
    }
  }
}

bool KeyCheck(Session& session, bool extended, uint16_t& code) {
  SessionLock lock(session);
  Keyboard& kb = session.keyboard;
  DropPassedOver(kb, extended);
  if (kb.count == 0) {
    if (session.driver.scripted) {
      if (kb.portHeld) return false;
      AwaitToken(session, WaitKind::Check);
    } else {
      WaitForChange(session, CheckWaitNanoseconds);
    }
    DropPassedOver(kb, extended);
  }
  if (kb.count == 0) return false;
  code = kb.buffer[kb.head];
  return true;
}

uint8_t KeyPortRead(Session& session) {
  SessionLock lock(session);
  Keyboard& kb = session.keyboard;
  if (kb.portHeld) {
    if (kb.portHeldReads > 0) {
      --kb.portHeldReads;
      return kb.portCode;
    }
    if (!session.driver.scripted && kb.windowHeld == kb.portCode) {
      // Held in the window: a program waiting for the release must not spin.
      WaitForChange(session, 1'000'000);
      return kb.portCode;
    }
    kb.portHeld = false;
    pthread_cond_broadcast(&session.changed);
  }
  return kb.portCode == 0 ? 0 : static_cast<uint8_t>(kb.portCode | PortReleased);
}

void ReleasePort(Session& session) {
  session.keyboard.portHeld = false;
  session.keyboard.portHeldReads = 0;
}

void PostKey(Session& session, uint16_t code, uint8_t portCode) {
  Keyboard& kb = session.keyboard;
  if (kb.count < KeyBufferCapacity) {
    kb.buffer[(kb.head + kb.count) % KeyBufferCapacity] = code;
    ++kb.count;
  }
  if (portCode != 0) PostPortOnly(session, portCode);
  pthread_cond_broadcast(&session.changed);
}

void PostPortOnly(Session& session, uint8_t portCode) {
  Keyboard& kb = session.keyboard;
  kb.portCode = portCode;
  kb.portHeldReads = PortHoldReads;
  kb.portHeld = true;
  pthread_cond_broadcast(&session.changed);
}

bool DeliverScriptedKey(Session& session, uint16_t code, uint8_t portCode, bool portOnly) {
  ReleasePort(session);
  if (!portOnly) {
    PostKey(session, code, portCode);
    return true;
  }
  if (session.driver.waiting != WaitKind::Check) return false;
  PostPortOnly(session, portCode);
  return true;
}

}  // namespace palmtop
