/*
 * Turns each drawing request into a call of the graphics interrupt, with the function number and a
 * one-byte argument in AX and coordinates in CX and DX. Setters record their value in ScrState
 * before they send it, and ScrReapply replays that record through the same setters. Calls that
 * need more than registers pass a memory block as well.
 */
#include "browser/screen/draw.h"

#include <string>

#include "platform/graphics.h"

namespace looksee {

using platform::GraphicsInterrupt;
using platform::Registers;
using platform::Word;

// Alternate rows hold opposite bits, 01010101 and 10101010, which gives a checkerboard.
const FillMask HalfTone{0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
ScrStateVars ScrState;

namespace {

uint16_t Function(uint8_t function, uint8_t al = 0) {
  return Word(function, al);
}
// Keeps the bit pattern of a negative coordinate: -1 goes out as FFFFh.
uint16_t U(int16_t value) {
  return static_cast<uint16_t>(value);
}
uint8_t Byte(uint16_t value) {
  return static_cast<uint8_t>(value & 0xFF);
}

// A graphics call that hands the service a block through ES:DI.
void BlockCall(uint16_t ax, uint16_t cx, uint16_t dx, platform::FarBlock block) {
  Registers r;
  ScrInt(GraphicsInterrupt, ax, 0, cx, dx, &r, block);
}

}  // namespace

uint16_t ScrInt(uint8_t number, uint16_t ax, uint16_t bx, uint16_t cx, uint16_t dx,
                Registers* record, platform::FarBlock block) {
  Registers own;
  // Only AX to DX are overwritten below, so ES and DI set by the caller in its record reach the
  // interrupt.
  Registers& r = record != nullptr ? *record : own;
  r.ax = ax;
  r.bx = bx;
  r.cx = cx;
  r.dx = dx;
  return platform::Interrupt(number, r, block);
}

void ScrSetColor(uint16_t colour) {
  ScrState.colour = colour;
  ScrInt(GraphicsInterrupt, Function(platform::GraphicsSetColour, Byte(colour)), 0, 0, 0);
}

void ScrSetRule(uint16_t rule) {
  ScrState.rule = rule;
  ScrInt(GraphicsInterrupt, Function(platform::GraphicsSetRule, Byte(rule)), 0, 0, 0);
}

void ScrSetLineType(uint16_t pattern) {
  ScrState.lineType = pattern;
  ScrInt(GraphicsInterrupt, Function(platform::GraphicsSetLineType), 0, pattern, 0);
}

void ScrSetFillMask(const FillMask* mask) {
  ScrState.fillMask = mask;
  platform::FarBlock block;
  // A null mask sends an empty block.
  if (mask != nullptr) block = {mask->data(), mask->size()};
  BlockCall(Function(platform::GraphicsSetFillPattern), 0, 0, block);
}

void ScrSelectFont(uint16_t font) {
  ScrState.font = font;
  Registers r;
  ScrInt(GraphicsInterrupt, Function(platform::GraphicsFontAddress), 0, font, 0, &r);
  Registers select;
  // The first call returns the font's address in DX:AX; the second expects it in ES:DI.
  select.es = r.dx;
  select.di = r.ax;
  ScrInt(GraphicsInterrupt, Function(platform::GraphicsSelectFont), 0, 0, 0, &select);
}

void ScrMoveTo(int16_t x, int16_t y) {
  ScrState.x = x;
  ScrState.y = y;
  ScrInt(GraphicsInterrupt, Function(platform::GraphicsMoveTo), 0, U(x), U(y));
}

// Leaves the remembered position alone, unlike ScrLine and ScrBox.
void ScrPlot(int16_t x, int16_t y) {
  ScrInt(GraphicsInterrupt, Function(platform::GraphicsPlot), 0, U(x), U(y));
}

void ScrLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  ScrMoveTo(x1, y1);
  // ScrState keeps x1, y1 after this call, so a later ScrReapply moves back to the line's start,
  // not its end.
  ScrInt(GraphicsInterrupt, Function(platform::GraphicsLineTo), 0, U(x2), U(y2));
}

void ScrBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t fill) {
  ScrMoveTo(x1, y1);
  ScrInt(GraphicsInterrupt, Function(platform::GraphicsBox, Byte(fill)), 0, U(x2), U(y2));
}

void ScrXorBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  ScrSetRule(RuleXor);
  ScrBox(x1, y1, x2, y2, FillSolid);
  // The rule set before the call is not brought back; a caller that draws on under another, such
  // as RuleCell, must set it again.
  ScrSetRule(RuleReplace);
}

void ScrWriteText(int16_t x, int16_t y, std::string_view text) {
  // The service reads up to the terminator, so the text goes with one.
  std::string terminated(text.substr(0, text.find('\0')));
  // The size counts the terminator: "OK" goes out as 3 bytes.
  BlockCall(Function(platform::GraphicsText), U(x), U(y),
            {terminated.c_str(), terminated.size() + 1});
}

void ScrPutImage(int16_t x, int16_t y, uint16_t rule, std::span<const uint8_t> image) {
  BlockCall(Function(platform::GraphicsPutImage, Byte(rule)), U(x), U(y),
            {image.data(), image.size()});
}

void ScrGetImage(int16_t x1, int16_t y1, int16_t x2, int16_t y2, std::span<uint8_t> buffer) {
  platform::ImageGetStub(x1, y1, x2, y2, buffer);
}

// Each setter stores back the value it was given, so ScrState comes out unchanged.
void ScrReapply() {
  ScrSelectFont(ScrState.font);
  ScrSetRule(ScrState.rule);
  ScrSetColor(ScrState.colour);
  ScrMoveTo(ScrState.x, ScrState.y);
  ScrSetLineType(ScrState.lineType);
  ScrSetFillMask(ScrState.fillMask);
}

}  // namespace looksee
