/*
 * Serves the clipboard interrupt from the clipboard held in the shared session. Each call takes
 * the session lock, runs one function and traces its answer, while the vector query shows programs
 * whether a service seems installed. A writer opens, begins the write and the representation,
 * sends data, ends the representation and closes; a reader opens, finds the text, reads it by
 * offset and closes. The open flag is shared too, so one program's open holds off the others.
 */
#include "platform/clipboard.h"

#include <algorithm>
#include <cstring>

#include "platform/host/process.h"

namespace platform {

namespace {

constexpr uint8_t IretOpcode = 0xCF;
constexpr uint8_t StiOpcode = 0xFB;
constexpr uint16_t ClipBusy = 1;
constexpr uint16_t ClipFailed = 2;

// Busy counts as installed, because it must answer 1; in Iret mode the function code comes back
// unchanged, as with no session.
bool Installed(const palmtop::Session* s) {
  return s != nullptr && (s->clipboardMode == palmtop::ClipboardMode::On ||
                          s->clipboardMode == palmtop::ClipboardMode::Busy);
}

// The clipboard holds one representation, "TEXT"; a write under any owner
// replaces it.
uint16_t Serve(palmtop::Session& s, uint16_t function, const ClipboardArgs& args) {
  palmtop::Clipboard& c = s.clipboard;
  if (s.clipboardMode == palmtop::ClipboardMode::Busy) return ClipBusy;
  switch (function) {
    case ClipOpen:
      // A second open is refused until a close, even from the program that opened it.
      if (c.open) return ClipBusy;
      c.open = true;
      return 0;
    case ClipClose:
      c.open = false;
      return 0;
    case ClipBeginWrite:
      if (!c.open) return ClipFailed;
      // From here until the representation ends, finding and reading fail, so a half-written text
      // is not handed out.
      c.hasText = false;
      c.size = 0;
      return 0;
    case ClipBeginRepresentation:
      if (!c.open || args.name != "TEXT") return ClipFailed;
      c.size = 0;
      return 0;
    case ClipWriteData: {
      if (!c.open) return ClipFailed;
      std::size_t room = c.text.size() - c.size;
      // Successive writes append. With 10 bytes of room and 25 offered, 10 are copied and the
      // answer is still 0.
      std::size_t n = std::min(room, args.data.size());
      // An empty span may carry a null pointer, which memcpy must not see.
      if (n > 0) std::memcpy(c.text.data() + c.size, args.data.data(), n);
      c.size += static_cast<uint32_t>(n);
      return 0;
    }
    case ClipEndRepresentation:
      if (!c.open) return ClipFailed;
      c.hasText = true;
      palmtop::AnnounceChange(c.serial);
      // The window looks at the clipboard when it wakes for the screen.
      palmtop::AnnounceChange(s.screenSerial);
      return 0;
    case ClipFindRepresentation:
      if (!c.open || args.name != "TEXT" || !c.hasText) return ClipFailed;
      if (args.indexOut != nullptr) *args.indexOut = 0;
      if (args.sizeOut != nullptr) *args.sizeOut = static_cast<uint16_t>(c.size);
      return 0;
    case ClipReadData: {
      // An offset equal to the size is allowed and copies nothing; refusing larger ones keeps the
      // subtraction below from wrapping. Size 10, offset 8 and a 5-byte buffer copy 2 bytes.
      if (!c.open || !c.hasText || args.index != 0 || args.offset > c.size) return ClipFailed;
      std::size_t n = std::min<std::size_t>(args.buffer.size(), c.size - args.offset);
      if (n > 0) std::memcpy(args.buffer.data(), c.text.data() + args.offset, n);
      return 0;
    }
    default:
      return ClipFailed;
  }
}

}  // namespace

FarVector ReadInterruptVector(uint8_t number) {
  palmtop::Session* s = host::CurrentSession();
  FarVector v;
  if ((number == 0x7E || number == 0x7F) && s != nullptr) {
    switch (s->clipboardMode) {
      case palmtop::ClipboardMode::Off:
        break;
      case palmtop::ClipboardMode::Iret:
        v = {0xFF53, 0xF000, IretOpcode};
        break;
      case palmtop::ClipboardMode::On:
      case palmtop::ClipboardMode::Busy:
        // Vector 7Eh answers E000:017E and 7Fh answers E000:017F. The first byte differs from an
        // IRET, which marks a handler that does something.
        v = {static_cast<uint16_t>(0x0100 + number), 0xE000, StiOpcode};
        break;
    }
  }
  host::Trace("VECTOR %02X -> %04X:%04X %02X", number, v.segment, v.offset, v.firstByte);
  return v;
}

uint16_t ClipboardCall(uint16_t function, const ClipboardArgs& args) {
  palmtop::Session* s = host::CurrentSession();
  // Starts as the function code, which is what AX still holds when no service answers.
  uint16_t result = function;
  if (Installed(s)) {
    palmtop::SessionLock lock(*s);
    result = Serve(*s, function, args);
  }
  host::Trace("INT 7E AX=%04X -> %04X", function, result);
  return result;
}

}  // namespace platform
