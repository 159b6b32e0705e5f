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

}  // namespace platform
