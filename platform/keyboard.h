#pragma once
// The BIOS keyboard (software interrupt 16h) and the keyboard controller's
// data port.
//
// Through platform::Interrupt(16h): AH = 00h standard read and 10h extended
// read wait for a key and answer it in AX (scan code high, ASCII low); AH = 01h
// and 11h check for a key without removing it and answer in the zero flag
// (set: none waiting) and AX. The standard functions pass over key codes whose
// scan code is above 84h (MENU, CUT, COPY, PASTE), which then count as read.

#include <cstdint>

namespace platform {

constexpr uint8_t KeyboardInterrupt = 0x16;
constexpr uint16_t KeyboardDataPort = 0x60;

// The functions, in AH.
constexpr uint8_t KeyboardRead = 0x00;
constexpr uint8_t KeyboardCheck = 0x01;
constexpr uint8_t KeyboardReadExtended = 0x10;
constexpr uint8_t KeyboardCheckExtended = 0x11;

// Issues INT 16h with AX = `ax` and answers the flags after the call (what the
// palmtop's far-called check block hands back in AX): bit 6 is the zero flag.
uint16_t KeyCheckStub(uint16_t ax);

// Reads an I/O port; port 60h shows the make code of a held key, or the make
// code + 80h once released. Other ports read 0FFh.
uint8_t PortRead(uint16_t port);

}  // namespace platform
