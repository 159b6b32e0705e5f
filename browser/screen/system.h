#pragma once
// The palmtop check, graphics mode, the call that brackets the run, the exit,
// and the graphics text cursor.

#include <array>
#include <cstdint>
#include <string_view>

namespace looksee {

constexpr std::string_view NotPalmtopMessage = "This program runs only on the HP100LX palmtop.\n";

// True for the identification answer of the palmtop: BX = 4850h and CX, unsigned, at
// most 0102h.
bool IsPalmtopAnswer(uint16_t bx, uint16_t cx);
// Returns only on the palmtop (BX = 4850h, CX at most 0102h); elsewhere ends
// the program through NotPalmtopExit.
void CheckPalmtop();
// One unbuffered write of NotPalmtopMessage to standard output, exit status 1.
[[noreturn]] void NotPalmtopExit();

void ScrEnterGraphics();
void ScrLeaveGraphics();
void PalmtopCall61(uint8_t subFunction);
// Sub-function 60h, text mode, then the normal exit with `code`.
[[noreturn]] void ScrExit(int code);

using CursorShapeWords = std::array<uint16_t, 65>;
extern const CursorShapeWords CursorShapeBlock;

void CursorShape(const CursorShapeWords& block);
void CursorSetup02(uint16_t value);
void CursorSetup04();
void CursorMove(int16_t x, int16_t y);
void CursorShow();
void CursorHide();

}  // namespace looksee
