#pragma once
// The palmtop's resident graphics service, software interrupt 5Fh.
//
// AH selects the function: 00h mode (AL 06h graphics, 03h text), 01h fill
// pattern (ES:DI, 8 bytes), 05h box to (CX, DX) with AL 0 outline / 1 solid /
// 2 pattern, 06h line to (CX, DX), 07h pixel, 08h position, 09h colour, 0Ah
// rule, 0Bh line type, 0Eh put-image (AL rule, ES:DI image), 0Fh text (ES:DI
// zero-terminated), 10h font address of CX (DX:AX), 11h select the font whose
// address is ES:DI. Function 0Dh (get-image) takes BP and is reached through
// ImageGetStub.

#include <cstdint>
#include <span>

#include "platform/registers.h"

namespace platform {

constexpr uint8_t GraphicsInterrupt = 0x5F;

constexpr uint16_t ServiceFont8x8 = 0x0808;
constexpr uint16_t ServiceFont10x11 = 0x0A0B;
constexpr uint16_t ServiceFont16x12 = 0x100C;

// Function 0Dh: copies the rectangle (x1, y1)-(x2, y2), both corners included,
// into `buffer` as an image (8-byte header, then the rows). Writes no more
// than the buffer holds.
void ImageGetStub(int16_t x1, int16_t y1, int16_t x2, int16_t y2, std::span<uint8_t> buffer);

}  // namespace platform
