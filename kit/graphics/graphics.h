#pragma once
// The kit's lowest drawing layer: thin wrappers around the graphics service
// (software interrupt 5Fh), a shadow of every drawing setting sent to it, the
// drawing bracket and the replaceable text hooks.
//
// Invariant: GrState always holds the last value each setter sent. Every
// setter calls the service each time, also with an unchanged value.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/graphics.h"
#include "platform/registers.h"

using platform::Font10x11;
using platform::Font16x12;
using platform::Font8x8;

// Replace rules of the service.
constexpr uint16_t RuleReplace = 0;
constexpr uint16_t RuleAnd = 1;
constexpr uint16_t RuleOr = 2;
constexpr uint16_t RuleInvert = 3;
constexpr uint16_t RuleClear = 5;
constexpr uint16_t RuleCell = 8;

// Box fills.
constexpr uint16_t BoxOutline = 0;
constexpr uint16_t BoxSolid = 1;
constexpr uint16_t BoxPattern = 2;

constexpr uint16_t LineSolid = 0xFFFF;

constexpr int16_t ScreenWidth = 640;
constexpr int16_t ScreenHeight = 200;

// An image in the service's layout: words 1, 1, width, height, then the rows.
constexpr std::size_t ImageHeaderBytes = 8;

// The drawing-state shadow, in the service's order of fields.
struct GrStateRecord {
  int16_t x = 0;
  int16_t y = 0;
  uint16_t font = 0;
  uint16_t rule = 0;
  uint16_t colour = 0;
  uint16_t lineType = 0;
  std::array<uint8_t, 8> fillMask{};
};

// Zero at program start; KitStart sets the kit's defaults.
extern GrStateRecord GrState;
// Open drawing brackets; the outermost GrEnd re-sends GrState.
extern uint16_t DrawNest;

// Issues software interrupt `number` with AX, BX, CX, DX loaded into `regs`
// (or a record of its own); the record receives the registers after the call.
// `block` is the far address the call hands over (ES:DI), if any.
uint16_t GrCall(uint8_t number, uint16_t ax, uint16_t bx, uint16_t cx, uint16_t dx,
                platform::Registers* regs = nullptr, platform::FarBlock block = {});

// 1 when the service answers font 0A0Bh with AX = 0008h.
int GrServicePresent();
// 1 after switching to graphics mode, 0 (and no mode call) without the service.
int GrEnterGraphics();
// Text mode; 0 without the service, else the call's AX.
uint16_t GrLeaveGraphics();

void GrSetColor(uint16_t colour);
void GrSetRule(uint16_t rule);
void GrSetLineType(uint16_t pattern);
void GrSetFillMask(std::span<const uint8_t, 8> mask);
void GrSelectFont(uint16_t font);
void GrMoveTo(int16_t x, int16_t y);
void GrPlot(int16_t x, int16_t y);
void GrLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void GrBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t fill);
// Inverts the rectangle; leaves rule 0 and colour 1.
void GrXorBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
// Solid box in `colour` under rule 0; leaves colour 1.
void GrFillBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t colour);
// The text in the current font, rule and colour, cell top left at (x, y).
void GrWriteText(int16_t x, int16_t y, std::string_view text);
// `image` is the whole block; the service never reads past it.
void GrPutImage(int16_t x, int16_t y, uint16_t rule, std::span<const uint8_t> image);
// Copies (x1, y1)-(x2, y2), corners included and ordered, into `buffer`, or
// into a new KitAlloc block of (x2 - x1 + 8) / 8 * (y2 - y1 + 1) + 8 bytes
// when no buffer is given; the caller frees a new block with KitFree. Answers
// the buffer.
std::span<uint8_t> GrGetImage(int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                              std::span<uint8_t> buffer = {});
// Bytes GrGetImage takes for the rectangle.
std::size_t GrImageSize(int16_t x1, int16_t y1, int16_t x2, int16_t y2);

GrStateRecord& GrSaveState(GrStateRecord& record);
// Sends every field through the setters: position, font, line type, colour,
// fill mask, rule. Given GrState itself it re-sends the whole shadow.
void GrRestoreState(const GrStateRecord& record);

// Brackets a composite drawing operation; nothing is saved or undone.
void GrBegin();
void GrEnd();

// The text hooks. All text of the kit and the gallery is drawn and measured
// through these slots.
using DrawTextProc = int16_t (*)(int16_t x, int16_t y, uint16_t rule, uint16_t font,
                                 std::string_view text);
using TextWidthProc = int16_t (*)(uint16_t font, std::string_view text);
using FontHeightProc = int16_t (*)(uint16_t font);
extern DrawTextProc DrawTextFn;
extern TextWidthProc TextWidthFn;
extern FontHeightProc FontHeightFn;

// The defaults of the slots.
int16_t DefaultDrawText(int16_t x, int16_t y, uint16_t rule, uint16_t font, std::string_view text);
int16_t DefaultTextWidth(uint16_t font, std::string_view text);
int16_t DefaultFontHeight(uint16_t font);

// A whole file in a KitAlloc block (free it with KitFree), or an empty span
// when it cannot be opened or read, is empty, or does not fit a 16-bit size.
std::span<uint8_t> LoadWholeFile(std::string_view path);
