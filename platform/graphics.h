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

// The functions, in AH.
constexpr uint8_t GraphicsSetMode = 0x00;
constexpr uint8_t GraphicsSetFillPattern = 0x01;
constexpr uint8_t GraphicsBox = 0x05;
constexpr uint8_t GraphicsLineTo = 0x06;
constexpr uint8_t GraphicsPlot = 0x07;
constexpr uint8_t GraphicsMoveTo = 0x08;
constexpr uint8_t GraphicsSetColour = 0x09;
constexpr uint8_t GraphicsSetRule = 0x0A;
constexpr uint8_t GraphicsSetLineType = 0x0B;
constexpr uint8_t GraphicsGetImage = 0x0D;
constexpr uint8_t GraphicsPutImage = 0x0E;
constexpr uint8_t GraphicsText = 0x0F;
constexpr uint8_t GraphicsFontAddress = 0x10;
constexpr uint8_t GraphicsSelectFont = 0x11;

// The modes of GraphicsSetMode, in AL.
constexpr uint8_t ModeGraphics = 0x06;
constexpr uint8_t ModeText = 0x03;

// Font ids: cell width high, cell height low.
constexpr uint16_t Font8x8 = 0x0808;
constexpr uint16_t Font10x11 = 0x0A0B;
constexpr uint16_t Font16x12 = 0x100C;
// What GraphicsFontAddress answers in AX for Font10x11: the presence test.
constexpr uint16_t Font10x11AddressLow = 0x0008;

// Function 0Dh: copies the rectangle (x1, y1)-(x2, y2), both corners included,
// into `buffer` as an image (8-byte header, then the rows). Writes no more
// than the buffer holds.
void ImageGetStub(int16_t x1, int16_t y1, int16_t x2, int16_t y2, std::span<uint8_t> buffer);

}  // namespace platform
