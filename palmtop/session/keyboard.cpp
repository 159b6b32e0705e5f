#include "palmtop/keyboard.h"

#include <unistd.h>

#include <cstdlib>

namespace palmtop {

namespace {

// How long a check on the window's keyboard waits for a change before it
// answers "no key": long enough that a polling program stays idle, short
// enough to be within one frame.
constexpr int64_t CheckWaitNanoseconds = 10'000'000;
constexpr int64_t LauncherProbeNanoseconds = 1'000'000'000;

// A program whose launcher is gone has no one left to give it keys.
void EndIfOrphaned(const Session& session) {
  if (LauncherGone(session)) _exit(125);
}

// Window keyboard: a program that only polls learns too, after each second
// of polling, that its launcher is gone.
int64_t idleSince = 0;

void ProbeWhileIdle(const Session& session) {
  const int64_t now = MonotonicNanoseconds();
  if (idleSince == 0) idleSince = now;
  if (now - idleSince < LauncherProbeNanoseconds) return;
  idleSince = now;
  EndIfOrphaned(session);
}

// The buffer's slot `i` places after the head. The modulo keeps even a head
// that a peer changed after the check inside the buffer.
uint16_t& Slot(Keyboard& kb, unsigned i) {
  return kb.buffer[(kb.head + i) % KeyBufferCapacity];
}

void Pop(Keyboard& kb) {
  kb.head = static_cast<uint8_t>((kb.head + 1) % KeyBufferCapacity);
  --kb.count;
}

bool PassedOver(uint16_t code, bool extended) {
  return !extended && (code >> 8) > HighestStandardScan;
}

void DropPassedOver(Keyboard& kb, bool extended) {
  while (kb.count > 0 && PassedOver(Slot(kb, 0), extended)) Pop(kb);
}

// Raises a request for the next scripted key and sleeps until the launcher
// has served it. The launcher ends the program itself when the script is out.
void AwaitToken(Session& session, WaitKind kind) {
  KeyDriver& d = session.driver;
  uint32_t mine = ++d.request;
  d.waiting = kind;
  d.waitingPid = getpid();
  d.lastWait = MonotonicNanoseconds();
  NotifyChange(session);
  while (d.answer != mine) {
    WaitForChange(session, LauncherProbeNanoseconds);
    if (d.answer != mine) EndIfOrphaned(session);
  }
  d.waiting = WaitKind::None;
  d.lastWait = MonotonicNanoseconds();
  CheckSession(session);
}

}  // namespace

uint16_t KeyRead(Session& session, bool extended) {
  SessionLock lock(session);
  Keyboard& kb = session.keyboard;
  for (;;) {
    CheckSession(session);
    DropPassedOver(kb, extended);
    if (kb.count > 0) {
      uint16_t code = Slot(kb, 0);
      Pop(kb);
      return code;
    }
    if (session.driver.scripted != 0) {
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
  CheckSession(session);
  Keyboard& kb = session.keyboard;
  DropPassedOver(kb, extended);
  if (kb.count == 0) {
    if (session.driver.scripted != 0) {
      if (kb.portHeld != 0) return false;
      AwaitToken(session, WaitKind::Check);
    } else {
      WaitForChange(session, CheckWaitNanoseconds);
      CheckSession(session);
    }
    DropPassedOver(kb, extended);
  }
  if (kb.count == 0) {
    if (session.driver.scripted == 0) ProbeWhileIdle(session);
    return false;
  }
  idleSince = 0;
  code = Slot(kb, 0);
  return true;
}

uint8_t KeyPortRead(Session& session) {
  SessionLock lock(session);
  CheckSession(session);
  Keyboard& kb = session.keyboard;
  if (kb.portHeld != 0) {
    if (kb.portHeldReads > 0) {
      --kb.portHeldReads;
      return kb.portCode;
    }
    if (session.driver.scripted == 0 && kb.windowHeld == kb.portCode) {
      // Held in the window: a program waiting for the release must not spin.
      WaitForChange(session, 1'000'000);
      CheckSession(session);
      ProbeWhileIdle(session);
      return kb.portCode;
    }
    kb.portHeld = 0;
    NotifyChange(session);
  }
  return kb.portCode == 0 ? 0 : static_cast<uint8_t>(kb.portCode | PortReleased);
}

void ReleasePort(Session& session) {
  session.keyboard.portHeld = 0;
  session.keyboard.portHeldReads = 0;
}

void PostKey(Session& session, uint16_t code, uint8_t portCode) {
  Keyboard& kb = session.keyboard;
  if (kb.count < KeyBufferCapacity) {
    Slot(kb, kb.count) = code;
    ++kb.count;
  }
  if (portCode != 0) PostPortOnly(session, portCode);
  NotifyChange(session);
}

void PostPortOnly(Session& session, uint8_t portCode) {
  Keyboard& kb = session.keyboard;
  kb.portCode = portCode;
  kb.portHeldReads = PortHoldReads;
  kb.portHeld = 1;
  NotifyChange(session);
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
