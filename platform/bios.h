#pragma once
// The palmtop's BIOS extensions, reached through platform::Interrupt:
//  - INT 15h AX = 4DD4h: identification. The palmtop answers BX = 4850h ("HP"),
//    CX = 0101h (95LX) or 0102h (100LX/200LX, DH non-zero on the 200LX).
//  - INT 15h AH = 61h, AL = sub-function: brackets a program's run (20h at
//    start, 60h at exit). No result.
//  - INT 10h AH = DCh: the graphics text cursor. DC00h shape (DS:SI, 65 words),
//    DC02h CX, DC03h move to (CX, DX), DC04h, DC06h show, DC07h hide.

#include <cstdint>

namespace platform {

constexpr uint8_t VideoInterrupt = 0x10;
constexpr uint8_t SystemInterrupt = 0x15;

constexpr uint16_t IdentifyCall = 0x4DD4;
constexpr uint16_t PalmtopSignature = 0x4850;
// The identification's CX: the 95LX, and the 100LX and 200LX.
constexpr uint16_t Hp95Version = 0x0101;
constexpr uint16_t Hp100Version = 0x0102;

// INT 15h function 61h and its sub-functions.
constexpr uint8_t PalmtopRunCall = 0x61;
constexpr uint8_t RunStarts = 0x20;
constexpr uint8_t RunEnds = 0x60;

// INT 10h function DCh, the graphics text cursor, and its sub-functions.
constexpr uint8_t CursorCall = 0xDC;
constexpr uint8_t CursorSetShape = 0x00;
constexpr uint8_t CursorSetup02 = 0x02;
constexpr uint8_t CursorMoveTo = 0x03;
constexpr uint8_t CursorSetup04 = 0x04;
constexpr uint8_t CursorShowIt = 0x06;
constexpr uint8_t CursorHideIt = 0x07;

}  // namespace platform
