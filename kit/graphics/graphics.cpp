/*
 * Sends drawing requests to the graphics service as software interrupts and mirrors the settings
 * in GrState so that they can be sent again. The calls funnel through GrCall, except the image
 * read, which goes through platform::ImageGetStub. GrBegin and GrEnd count nested operations in
 * DrawNest, and a GrEnd that finds the count at zero resends the shadow. Text passes through
 * replaceable slots whose defaults measure from the two bytes of the font code. Image and file
 * loads can hand out KitAlloc blocks, which the caller then owns.
 */
#include "kit/graphics/graphics.h"

#include <algorithm>
#include <string>

#include "kit/graphics/memory.h"
#include "platform/dos.h"
#include "platform/graphics.h"

GrStateRecord GrState;
uint16_t DrawNest = 0;

DrawTextProc DrawTextFn = DefaultDrawText;
TextWidthProc TextWidthFn = DefaultTextWidth;
FontHeightProc FontHeightFn = DefaultFontHeight;

namespace {

constexpr uint16_t FunctionAx(uint8_t function, uint8_t al = 0) {
  return platform::Word(function, al);
}

uint16_t Service(uint16_t ax, uint16_t cx = 0, uint16_t dx = 0, platform::FarBlock block = {}) {
  return GrCall(platform::GraphicsInterrupt, ax, 0, cx, dx, nullptr, block);
}

uint16_t Word(int16_t value) {
  return static_cast<uint16_t>(value);
}

}  // namespace

uint16_t GrCall(uint8_t number, uint16_t ax, uint16_t bx, uint16_t cx, uint16_t dx,
                platform::Registers* regs, platform::FarBlock block) {
  // A caller passes its own record when it needs the returned registers or has to preset others.
  // Only AX to DX are overwritten here, which lets GrSelectFont load ES and DI beforehand.
  platform::Registers own;
  platform::Registers& r = regs != nullptr ? *regs : own;
  r.ax = ax;
  r.bx = bx;
  r.cx = cx;
  r.dx = dx;
  return platform::Interrupt(number, r, block);
}

int GrServicePresent() {
  // The font address request doubles as the probe. It goes straight to Service rather than through
  // GrSelectFont, so GrState.font stays as it was.
  return Service(FunctionAx(platform::GraphicsFontAddress), Font10x11) ==
                 platform::Font10x11AddressLow
             ? 1
             : 0;
}

int GrEnterGraphics() {
  if (!GrServicePresent()) return 0;
  Service(FunctionAx(platform::GraphicsSetMode, platform::ModeGraphics));
  return 1;
}

uint16_t GrLeaveGraphics() {
  if (!GrServicePresent()) return 0;
  return Service(FunctionAx(platform::GraphicsSetMode, platform::ModeText));
}

void GrSetColor(uint16_t colour) {
  GrState.colour = colour;
  // The shadow keeps the whole word while the service gets its low byte: 0x0101 is stored as it is
  // but sent as 1.
  Service(FunctionAx(platform::GraphicsSetColour, platform::Low(colour)));
}

void GrSetRule(uint16_t rule) {
  GrState.rule = rule;
  Service(FunctionAx(platform::GraphicsSetRule, platform::Low(rule)));
}

void GrSetLineType(uint16_t pattern) {
  GrState.lineType = pattern;
  Service(FunctionAx(platform::GraphicsSetLineType), pattern);
}

void GrSetFillMask(std::span<const uint8_t, 8> mask) {
  // The service gets the caller's bytes, as the palmtop passes its pointer on.
  std::array<uint8_t, 8> copy;
  std::copy(mask.begin(), mask.end(), copy.begin());
  GrState.fillMask = copy;
  Service(FunctionAx(platform::GraphicsSetFillPattern), 0, 0, {mask.data(), mask.size()});
}

void GrSelectFont(uint16_t font) {
  GrState.font = font;
  platform::Registers r;
  // Selecting takes two calls. The first answers the font's address with the segment in DX and the
  // offset in AX; the second expects it in ES:DI.
  GrCall(platform::GraphicsInterrupt, FunctionAx(platform::GraphicsFontAddress), 0, font, 0, &r);
  platform::Registers select;
  select.es = r.dx;
  select.di = r.ax;
  GrCall(platform::GraphicsInterrupt, FunctionAx(platform::GraphicsSelectFont), 0, 0, 0, &select);
}

void GrMoveTo(int16_t x, int16_t y) {
  GrState.x = x;
  GrState.y = y;
  Service(FunctionAx(platform::GraphicsMoveTo), Word(x), Word(y));
}

void GrPlot(int16_t x, int16_t y) {
  Service(FunctionAx(platform::GraphicsPlot), Word(x), Word(y));
}

void GrLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  // The service draws from its current position, so the start point goes first. GrState.x and y
  // keep that start, not the end point, and a later restore moves back to it.
  GrMoveTo(x1, y1);
  Service(FunctionAx(platform::GraphicsLineTo), Word(x2), Word(y2));
}

void GrBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t fill) {
  GrMoveTo(x1, y1);
  Service(FunctionAx(platform::GraphicsBox, platform::Low(fill)), Word(x2), Word(y2));
}

void GrXorBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  GrBegin();
  GrSetRule(RuleInvert);
  GrSetColor(1);
  GrBox(x1, y1, x2, y2, BoxSolid);
  // Rule 0 has to be set before GrEnd: the outermost GrEnd resends GrState and would otherwise
  // send the inverting rule again.
  GrSetRule(RuleReplace);
  GrEnd();
}

void GrFillBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t colour) {
  GrBegin();
  GrSetColor(colour);
  GrSetRule(RuleReplace);
  GrBox(x1, y1, x2, y2, BoxSolid);
  GrSetColor(1);
  GrEnd();
}

void GrWriteText(int16_t x, int16_t y, std::string_view text) {
  // The service reads up to the terminator, which the block includes.
  const std::string terminated(text);
  Service(FunctionAx(platform::GraphicsText), Word(x), Word(y),
          {terminated.c_str(), terminated.size() + 1});
}

void GrPutImage(int16_t x, int16_t y, uint16_t rule, std::span<const uint8_t> image) {
  Service(FunctionAx(platform::GraphicsPutImage, platform::Low(rule)), Word(x), Word(y),
          {image.data(), image.size()});
}

std::size_t GrImageSize(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  // Rows are padded to whole bytes. For (0, 0)-(9, 4) a row takes (9 + 8) / 8 = 2 bytes, and 5
  // rows plus the header give 2 * 5 + 8 = 18.
  const auto rowBytes = static_cast<int16_t>((x2 - x1 + 8) / 8);
  const auto rows = static_cast<int16_t>(y2 - y1 + 1);
  const auto size = static_cast<int16_t>(rowBytes * rows + 8);
  return size > 0 ? static_cast<std::size_t>(size) : 0;
}

std::span<uint8_t> GrGetImage(int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                              std::span<uint8_t> buffer) {
  // The null data pointer, not the length, asks for a new block. An empty span comes back when the
  // size is 0 or the memory hook gives up.
  if (buffer.data() == nullptr) {
    const std::size_t size = GrImageSize(x1, y1, x2, y2);
    if (size == 0) return {};
    auto* block = static_cast<uint8_t*>(KitAlloc(static_cast<uint16_t>(size)));
    if (block == nullptr) return {};
    buffer = {block, size};
  }
  platform::ImageGetStub(x1, y1, x2, y2, buffer);
  return buffer;
}

GrStateRecord& GrSaveState(GrStateRecord& record) {
  record = GrState;
  return record;
}

void GrRestoreState(const GrStateRecord& record) {
  // A copy, since the setters write GrState, which `record` may be.
  const GrStateRecord r = record;
  // Each setter writes GrState too, so restoring an older record also makes it the current shadow.
  GrMoveTo(r.x, r.y);
  GrSelectFont(r.font);
  GrSetLineType(r.lineType);
  GrSetColor(r.colour);
  GrSetFillMask(r.fillMask);
  GrSetRule(r.rule);
}

void GrBegin() {
  ++DrawNest;
}

void GrEnd() {
  // A GrEnd without its GrBegin leaves the count at 0 instead of wrapping to 65535, and still
  // resends the state. From depth 2, the first GrEnd only counts down and the second one sends.
  if (DrawNest > 0) --DrawNest;
  if (DrawNest == 0) GrRestoreState(GrState);
}

int16_t DefaultDrawText(int16_t x, int16_t y, uint16_t rule, uint16_t font, std::string_view text) {
  GrBegin();
  // Rule and font stay current after the call, since GrEnd resends them rather than undoing them.
  GrSetRule(rule);
  GrSelectFont(font);
  GrWriteText(x, y, text);
  GrEnd();
  return DefaultTextWidth(font, text);
}

int16_t DefaultTextWidth(uint16_t font, std::string_view text) {
  // The high byte of a font code is the fixed character width and the low byte its height: five
  // characters in font 0A0Bh measure 10 * 5 = 50 pixels.
  return static_cast<int16_t>(platform::High(font) * static_cast<int>(text.size()));
}

int16_t DefaultFontHeight(uint16_t font) {
  return platform::Low(font);
}

std::span<uint8_t> LoadWholeFile(std::string_view path) {
  // The size is a 16-bit count: larger files are refused rather than cut.
  uint8_t* block = nullptr;
  // The callback stores the block outside the read, so a failure after the allocation can still
  // free it. If none was made, KitFree gets nullptr and ignores it.
  const int32_t size = platform::dos::ReadWhole(path, 0xFFFF, [&](uint16_t wanted) {
    block = static_cast<uint8_t*>(KitAlloc(wanted));
    return block == nullptr ? std::span<uint8_t>() : std::span<uint8_t>(block, wanted);
  });
  if (size < 0) {
    KitFree(block);
    return {};
  }
  return {block, static_cast<std::size_t>(size)};
}
