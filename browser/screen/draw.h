#pragma once
// The browser's drawing primitives over the graphics service, with the
// shadow of every setting sent (ScrState), so that the whole drawing state
// can be sent again after each key.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/graphics.h"
#include "platform/registers.h"

namespace looksee {

using platform::Font10x11;
using platform::Font16x12;
using platform::Font8x8;

constexpr uint16_t RuleReplace = 0;
constexpr uint16_t RuleXor = 3;
constexpr uint16_t RuleClear = 5;
constexpr uint16_t RuleCell = 8;

constexpr uint16_t LineSolid = 0xFFFF;
constexpr uint16_t LineDotted = 0x5555;

constexpr uint16_t FillOutline = 0;
constexpr uint16_t FillSolid = 1;
constexpr uint16_t FillPattern = 2;

using FillMask = std::array<uint8_t, 8>;
// The half-tone pattern, the only mask the browser sets.
extern const FillMask HalfTone;

// Every setting last sent to the service. The fill mask is the caller's
// address: a mask handed to ScrSetFillMask must stay in place for the run.
struct ScrStateVars {
  uint16_t font = 0;
  uint16_t rule = 0;
  uint16_t colour = 0;
  int16_t x = 0;
  int16_t y = 0;
  uint16_t lineType = 0;
  const FillMask* fillMask = nullptr;
};
extern ScrStateVars ScrState;

// Issues the interrupt with the four registers (in `record` when given, else
// a record of its own, which receives the registers after the call); AX after
// the call.
uint16_t ScrInt(uint8_t number, uint16_t ax, uint16_t bx, uint16_t cx, uint16_t dx,
                platform::Registers* record = nullptr, platform::FarBlock block = {});

// Each setter sends its call every time, also when the value is unchanged.
void ScrSetColor(uint16_t colour);
void ScrSetRule(uint16_t rule);
void ScrSetLineType(uint16_t pattern);
void ScrSetFillMask(const FillMask* mask);
void ScrSelectFont(uint16_t font);
void ScrMoveTo(int16_t x, int16_t y);

void ScrPlot(int16_t x, int16_t y);
// Both move the remembered position to their first corner.
void ScrLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void ScrBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t fill);
// Inverts the rectangle under rule 3 in the current colour and leaves rule 0
// set; a second call restores it.
void ScrXorBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void ScrWriteText(int16_t x, int16_t y, std::string_view text);
void ScrPutImage(int16_t x, int16_t y, uint16_t rule, std::span<const uint8_t> image);
// The buffer must hold the image.
void ScrGetImage(int16_t x1, int16_t y1, int16_t x2, int16_t y2, std::span<uint8_t> buffer);

// Sends the remembered state again: font, rule, colour, position, line type,
// fill mask. Called by ScrGetKey after every key, and by nothing else.
void ScrReapply();

}  // namespace looksee
