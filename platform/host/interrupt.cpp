/*
 * Answers the software interrupts a program raises, using the screen, keys and model of its
 * current session. Interrupt picks a handler by number; the handler takes the function from AX,
 * acts on the session and leaves any answer in the caller's registers. The session may be null,
 * and each handler has its own outcome for that. KeyCheckStub goes through the same dispatch,
 * while ImageGetStub and PortRead reach the session directly and write their own trace lines.
 */
#include <algorithm>
#include <cstring>
#include <string>

#include "palmtop/graphics.h"
#include "palmtop/keyboard.h"
#include "platform/bios.h"
#include "platform/graphics.h"
#include "platform/host/process.h"
#include "platform/keyboard.h"
#include "platform/registers.h"

namespace platform {

namespace {

// A block without data gives an empty span whatever its size says, so no null pointer is passed on
// with a length.
std::span<const uint8_t> Bytes(FarBlock block) {
  if (block.data == nullptr) return {};
  return {static_cast<const uint8_t*>(block.data), block.size};
}

// The text of a 0Fh call as the trace shows it: up to the terminator or the
// end of the block, control characters escaped.
std::string TraceText(std::span<const uint8_t> text) {
  std::string out;
  for (uint8_t c : text) {
    if (c == 0) break;
    // The quote and the backslash are escaped too, since the trace puts the text in quotes: a
    // backslash comes out as \x5C.
    if (c < 0x20 || c == '"' || c == '\\' || c >= 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

void Graphics(palmtop::Session* s, Registers& r, FarBlock block) {
  uint8_t function = High(r.ax);
  bool resident = s != nullptr && s->resident;
  if (!resident) {
    // Zero in both halves fails the presence test, which expects Font10x11AddressLow (0008h) in
    // AX. Other functions leave the registers as they came.
    if (function == GraphicsFontAddress) r.ax = 0, r.dx = 0;
    return;
  }
  palmtop::Screen& screen = s->screen;
  // The registers are unsigned but coordinates may be negative: CX=FFFFh means x = -1. Line type
  // and font id take CX as it stands.
  auto x = static_cast<int16_t>(r.cx);
  auto y = static_cast<int16_t>(r.dx);
  switch (function) {
    case GraphicsSetMode:
      palmtop::GfxSetMode(screen, Low(r.ax));
      break;
    case GraphicsSetFillPattern:
      palmtop::GfxSetFillPattern(screen, Bytes(block).first(std::min<std::size_t>(8, block.size)));
      break;
    case GraphicsBox:
      palmtop::GfxBox(screen, x, y, Low(r.ax));
      break;
    case GraphicsLineTo:
      palmtop::GfxLine(screen, x, y);
      break;
    case GraphicsPlot:
      palmtop::GfxPlot(screen, x, y);
      break;
    case GraphicsMoveTo:
      palmtop::GfxMoveTo(screen, x, y);
      break;
    case GraphicsSetColour:
      palmtop::GfxSetColour(screen, Low(r.ax));
      break;
    case GraphicsSetRule:
      palmtop::GfxSetRule(screen, Low(r.ax));
      break;
    case GraphicsSetLineType:
      palmtop::GfxSetLineType(screen, r.cx);
      break;
    case GraphicsPutImage:
      palmtop::GfxPutImage(screen, Low(r.ax), x, y, Bytes(block));
      break;
    case GraphicsText:
      palmtop::GfxWriteText(screen, x, y, Bytes(block));
      break;
    case GraphicsFontAddress: {
      // The address goes back as DX:AX, high half first: 12345678h gives DX=1234h, AX=5678h.
      uint32_t address = palmtop::GfxFontAddress(r.cx);
      r.dx = static_cast<uint16_t>(address >> 16);
      r.ax = static_cast<uint16_t>(address & 0xFFFF);
      break;
    }
    case GraphicsSelectFont:
      // The font is chosen by the numbers in ES:DI alone; the block plays no part.
      palmtop::GfxSelectFont(screen, r.es, r.di);
      break;
    default:
      break;
  }
  // Reached from each case above, unknown functions and the font query included. A case that
  // returned early would leave its change unannounced.
  palmtop::AnnounceChange(s->screenSerial);
}

// On a Pc, or with no session, the registers stay untouched, so a caller can tell a palmtop only
// if BX did not already hold PalmtopSignature. Hp200 and Hp100 differ in DX alone.
void System(palmtop::Session* s, Registers& r) {
  if (r.ax != IdentifyCall) return;  // function 61h and others: nothing to answer
  palmtop::Model model = s == nullptr ? palmtop::Model::Pc : s->model;
  switch (model) {
    case palmtop::Model::Hp200:
      r.bx = PalmtopSignature, r.cx = Hp100Version, r.dx = 0x0100;
      break;
    case palmtop::Model::Hp100:
      r.bx = PalmtopSignature, r.cx = Hp100Version, r.dx = 0x0000;
      break;
    case palmtop::Model::Hp95:
      r.bx = PalmtopSignature, r.cx = Hp95Version, r.dx = 0x0000;
      break;
    case palmtop::Model::Pc:
      break;
  }
}

void Video(palmtop::Session* s, Registers& r) {
  if (s == nullptr || High(r.ax) != CursorCall) return;
  palmtop::TextCursor& cursor = s->screen.cursor;
  switch (Low(r.ax)) {
    case CursorMoveTo:
      cursor.x = static_cast<int16_t>(r.cx), cursor.y = static_cast<int16_t>(r.dx);
      break;
    case CursorShowIt:
      cursor.shown = true;
      break;
    case CursorHideIt:
      cursor.shown = false;
      break;
    default:
      break;  // shape and set-up: the host cursor has one look
  }
  palmtop::AnnounceChange(s->screenSerial);
}

void Keyboard(palmtop::Session* s, Registers& r) {
  uint8_t function = High(r.ax);
  // Holds for both extended functions only while they are numbered from KeyboardReadExtended up
  // and the plain ones below it.
  bool extended = function >= KeyboardReadExtended;
  switch (function) {
    case KeyboardRead:
    case KeyboardReadExtended:
      // Outside a session there is no keyboard; Esc lets a program end.
      r.ax = s == nullptr ? 0x011B : palmtop::KeyRead(*s, extended);
      break;
    case KeyboardCheck:
    case KeyboardCheckExtended: {
      uint16_t code = 0;
      // ZeroFlag carries the answer: clear with the key in AX, or set with AX unchanged when there
      // is none. The other flag bits are kept.
      if (s != nullptr && palmtop::KeyCheck(*s, extended, code)) {
        r.ax = code;
        r.flags = static_cast<uint16_t>(r.flags & ~ZeroFlag);
      } else {
        r.flags = static_cast<uint16_t>(r.flags | ZeroFlag);
      }
      break;
    }
    default:
      break;
  }
}

}  // namespace

namespace {

// The trace line of a call: `in` as it came, `out` as it answered. Kept out
// of Interrupt, so that a call that is not traced does not pay for its frame.
[[gnu::noinline]] void TraceCall(uint8_t number, const Registers& in, const Registers& out,
                                 FarBlock block) {
  std::string extra;
  if (number == GraphicsInterrupt && High(in.ax) == GraphicsText)
    extra = " \"" + TraceText(Bytes(block)) + "\"";
  if (number == GraphicsInterrupt && High(in.ax) == GraphicsSelectFont) {
    char buf[32];
    std::snprintf(buf, sizeof buf, " ES:DI=%04X:%04X", in.es, in.di);
    extra = buf;
  }
  // Only calls that answer in registers get the second half of the line. With four-digit fields it
  // takes 42 characters, within the 64 of the buffer.
  bool answers = (number == GraphicsInterrupt && High(in.ax) == GraphicsFontAddress) ||
                 number == KeyboardInterrupt ||
                 (number == SystemInterrupt && in.ax == IdentifyCall);
  char result[64] = "";
  if (answers)
    std::snprintf(result, sizeof result, " -> AX=%04X BX=%04X CX=%04X DX=%04X F=%04X", out.ax,
                  out.bx, out.cx, out.dx, out.flags);
  host::Trace("INT %02X AX=%04X BX=%04X CX=%04X DX=%04X%s%s", number, in.ax, in.bx, in.cx, in.dx,
              extra.c_str(), result);
}

}  // namespace

uint16_t Interrupt(uint8_t number, Registers& regs, FarBlock block) {
  palmtop::Session* s = host::CurrentSession();
  // Copied before the dispatch because the handlers overwrite regs, and the trace shows both the
  // call and its answer.
  const Registers in = regs;
  switch (number) {
    case GraphicsInterrupt:
      Graphics(s, regs, block);
      break;
    case SystemInterrupt:
      System(s, regs);
      break;
    case VideoInterrupt:
      Video(s, regs);
      break;
    case KeyboardInterrupt:
      Keyboard(s, regs);
      break;
    default:
      break;
  }
  if (host::Tracing(s)) TraceCall(number, in, regs, block);
  return regs.ax;
}

// Without a resident service the buffer is left as it was, but the call is still traced. The casts
// there keep a negative corner to four digits: -1 prints as FFFF.
void ImageGetStub(int16_t x1, int16_t y1, int16_t x2, int16_t y2, std::span<uint8_t> buffer) {
  palmtop::Session* s = host::CurrentSession();
  if (s != nullptr && s->resident) palmtop::GfxGetImage(s->screen, x1, y1, x2, y2, buffer);
  host::Trace("INT 5F AX=0D00 CX=%04X DX=%04X SI=%04X BP=%04X size=%zu", static_cast<uint16_t>(x1),
              static_cast<uint16_t>(y1), static_cast<uint16_t>(x2), static_cast<uint16_t>(y2),
              buffer.size());
}

// Works on registers of its own and returns just the flags, so a caller learns from ZeroFlag
// whether a key is there; the code put in AX is dropped.
uint16_t KeyCheckStub(uint16_t ax) {
  Registers r;
  r.ax = ax;
  Interrupt(KeyboardInterrupt, r);
  return r.flags;
}

uint8_t PortRead(uint16_t port) {
  palmtop::Session* s = host::CurrentSession();
  // The answer for ports other than the keyboard's; that one reads 0 outside a session.
  uint8_t value = 0xFF;
  if (port == KeyboardDataPort) value = s == nullptr ? 0 : palmtop::KeyPortRead(*s);
  host::Trace("IN %04X -> %02X", port, value);
  return value;
}

}  // namespace platform
