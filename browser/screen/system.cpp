/*
 * Wraps the palmtop's interrupts as plain calls: identification, the switch between text and
 * graphics mode, the text cursor, and the ways out of the program. The interrupts go out through
 * ScrInt, and no changing state is kept here. ScrExit switches back to text mode, but
 * NotPalmtopExit leaves the mode alone, so CheckPalmtop belongs before ScrEnterGraphics.
 */
#include "browser/screen/system.h"

#include <unistd.h>

#include <cstdlib>

#include "browser/screen/draw.h"
#include "platform/bios.h"
#include "platform/graphics.h"

namespace looksee {

using platform::Word;

namespace {

// Words 1 to 11 get 0F80h, 12 to 32 FFFFh and 33 to 43 F07Fh; the value-initialised array supplies
// the zeros of word 0 and of words 44 to 64.
constexpr CursorShapeWords MakeCursorShape() {
  CursorShapeWords words{};
  std::size_t i = 1;  // word 0 is 0000h
  for (int n = 0; n < 11; ++n) words[i++] = 0x0F80;
  for (int n = 0; n < 21; ++n) words[i++] = 0xFFFF;
  for (int n = 0; n < 11; ++n) words[i++] = 0xF07F;
  return words;  // the last 21 words stay 0000h
}

constexpr uint16_t HighestPalmtopVersion = platform::Hp100Version;

void VideoCall(uint8_t subFunction, uint16_t cx = 0, uint16_t dx = 0) {
  ScrInt(platform::VideoInterrupt, Word(platform::CursorCall, subFunction), 0, cx, dx);
}

}  // namespace

const CursorShapeWords CursorShapeBlock = MakeCursorShape();

bool IsPalmtopAnswer(uint16_t bx, uint16_t cx) {
  return bx == platform::PalmtopSignature && cx <= HighestPalmtopVersion;
}

void CheckPalmtop() {
  platform::Registers r;
  ScrInt(platform::SystemInterrupt, platform::IdentifyCall, 0, 0, 0, &r);
  if (!IsPalmtopAnswer(r.bx, r.cx)) NotPalmtopExit();
}

void NotPalmtopExit() {
  // One unbuffered write, so nothing else can slip in between.
  ssize_t written = write(STDOUT_FILENO, NotPalmtopMessage.data(), NotPalmtopMessage.size());
  (void)written;
  std::exit(1);
}

void ScrEnterGraphics() {
  ScrInt(platform::GraphicsInterrupt, Word(platform::GraphicsSetMode, platform::ModeGraphics), 0, 0,
         0);
  // Set after the mode switch, so that drawing starts with a known colour, line type and rule.
  ScrSetColor(1);
  ScrSetLineType(LineSolid);
  ScrSetRule(RuleReplace);
}

void ScrLeaveGraphics() {
  ScrInt(platform::GraphicsInterrupt, Word(platform::GraphicsSetMode, platform::ModeText), 0, 0, 0);
}

void PalmtopCall61(uint8_t subFunction) {
  ScrInt(platform::SystemInterrupt, Word(platform::PalmtopRunCall, subFunction), 0, 0, 0);
}

// std::exit does not return, so the run-end call and the switch to text mode must both come before
// it.
void ScrExit(int code) {
  PalmtopCall61(platform::RunEnds);
  ScrLeaveGraphics();
  std::exit(code);
}

void CursorShape(const CursorShapeWords& block) {
  platform::Registers r;
  ScrInt(platform::VideoInterrupt, Word(platform::CursorCall, platform::CursorSetShape), 0, 0, 0,
         &r, {block.data(), block.size() * sizeof(uint16_t)});
}

void CursorSetup02(uint16_t value) {
  VideoCall(platform::CursorSetup02, value);
}
void CursorSetup04() {
  VideoCall(platform::CursorSetup04);
}
// Negative coordinates travel as their 16-bit pattern: -1 goes out as FFFFh.
void CursorMove(int16_t x, int16_t y) {
  VideoCall(platform::CursorMoveTo, static_cast<uint16_t>(x), static_cast<uint16_t>(y));
}
void CursorShow() {
  VideoCall(platform::CursorShowIt);
}
void CursorHide() {
  VideoCall(platform::CursorHideIt);
}

}  // namespace looksee
