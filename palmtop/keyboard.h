#pragma once
// The BIOS keyboard buffer and the keyboard controller's port, and the
// hand-over of scripted keys between a waiting program and the launcher.
//
// A scripted key is delivered only when a program waits for one: inside a
// blocking read, or a check that finds no key (unless a key is still held on
// the port, so the program can look at the port first).

#include <cstdint>

#include "palmtop/session.h"

namespace palmtop {

// Key codes whose scan code is above this are passed over by the standard
// BIOS read and check (AH = 00h, 01h).
constexpr uint8_t HighestStandardScan = 0x84;
constexpr uint8_t PortReleased = 0x80;
// A scripted key shows its make code on the port for this many reads.
constexpr uint8_t PortHoldReads = 3;

// Program side. `extended` selects AH = 10h/11h over 00h/01h.
uint16_t KeyRead(Session& session, bool extended);
// True and the waiting key (left in the buffer) when one waits.
bool KeyCheck(Session& session, bool extended, uint16_t& code);
uint8_t KeyPortRead(Session& session);

// Launcher side; the caller holds the session lock.
// A new key releases a key held on the port at once.
void ReleasePort(Session& session);
// Puts a key code into the BIOS buffer (dropped when the buffer is full, as
// the BIOS does) and, when `portCode` is not 0, shows it on the port.
void PostKey(Session& session, uint16_t code, uint8_t portCode);
// Shows a make code on the port without a key code (Alt).
void PostPortOnly(Session& session, uint8_t portCode);

// A program starts (the caller holds the session lock): the port shows no key
// held, also one still held in the window, and the keys typed before the
// start are gone, so that nothing typed in one program reaches the next.
inline void KeysForNewProgram(Session& session) {
  Keyboard& kb = session.keyboard;
  kb.head = 0;
  kb.count = 0;
  ReleasePort(session);
  kb.windowHeld = 0;
}

// Hands one scripted key to the program that waits: a new key releases a key
// held on the port at once. A key shown only on the port (Alt) is lost on a
// program asleep in a blocking read, as on the palmtop; answers whether the
// waiting program got something.
bool DeliverScriptedKey(Session& session, uint16_t code, uint8_t portCode, bool portOnly);

}  // namespace palmtop
