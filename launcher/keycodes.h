#pragma once
// The palmtop's key codes (scan code high, ASCII low) and the make codes the
// keyboard port shows: the one table of the key script and the window's key
// map, so that a scripted key and a typed one are the same key.

#include <cstdint>

namespace palmtop {

// Make codes the keyboard port shows while the key is held.
constexpr uint8_t EscPort = 0x01;
constexpr uint8_t AltPort = 0x38;
constexpr uint8_t MenuPort = 0x7A;

constexpr uint16_t EnterCode = 0x1C0D;
constexpr uint16_t EscCode = 0x011B;
constexpr uint16_t TabCode = 0x0F09;
constexpr uint16_t ShiftTabCode = 0x0F00;
constexpr uint16_t BackspaceCode = 0x0E08;
constexpr uint16_t SpaceCode = 0x3920;

constexpr uint16_t UpCode = 0x4800;
constexpr uint16_t DownCode = 0x5000;
constexpr uint16_t LeftCode = 0x4B00;
constexpr uint16_t RightCode = 0x4D00;
constexpr uint16_t HomeCode = 0x4700;
constexpr uint16_t EndCode = 0x4F00;
constexpr uint16_t PageUpCode = 0x4900;
constexpr uint16_t PageDownCode = 0x5100;
constexpr uint16_t InsCode = 0x5200;
constexpr uint16_t DelCode = 0x5300;

constexpr uint16_t MenuCode = 0xC800;
constexpr uint16_t CutCode = 0xD400;
constexpr uint16_t CopyCode = 0xD500;
constexpr uint16_t PasteCode = 0xD600;

// Scan codes of F1 (F2..F10 follow) plain, with Shift, Ctrl and Alt.
constexpr uint8_t F1Scan = 0x3B;
constexpr uint8_t ShiftF1Scan = 0x54;
constexpr uint8_t CtrlF1Scan = 0x5E;
constexpr uint8_t AltF1Scan = 0x68;

// Alt with a digit: 1..9 from this scan code on, 0 after them.
constexpr uint8_t AltDigit1Scan = 0x78;
constexpr uint16_t AltDigit0Code = 0x8100;

}  // namespace palmtop
