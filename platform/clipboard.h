#pragma once
// The palmtop's system clipboard service, software interrupt 7Eh, and the
// interrupt vectors that tell whether it is installed.

#include <cstdint>
#include <span>
#include <string_view>

namespace platform {

constexpr uint8_t ClipboardInterrupt = 0x7E;

// An entry of the interrupt vector table and the first byte of the code it
// points at (CFh is an IRET: a handler that does nothing).
struct FarVector {
  uint16_t offset = 0;
  uint16_t segment = 0;
  uint8_t firstByte = 0;
};
FarVector ReadInterruptVector(uint8_t number);

constexpr uint16_t ClipOpen = 0x4701;
constexpr uint16_t ClipClose = 0x4702;
constexpr uint16_t ClipBeginWrite = 0x4703;           // name = owner
constexpr uint16_t ClipBeginRepresentation = 0x4705;  // name = representation
constexpr uint16_t ClipEndRepresentation = 0x4706;
constexpr uint16_t ClipFindRepresentation = 0x4708;  // name; answers index, size
constexpr uint16_t ClipWriteData = 0x4709;           // data
constexpr uint16_t ClipReadData = 0x470A;            // index, offset, buffer (count = its size)

// The arguments that the palmtop's far-called clipboard block pushes after
// the function code, as host values: a far address is a span.
struct ClipboardArgs {
  std::string_view name;
  std::span<const uint8_t> data;
  std::span<uint8_t> buffer;
  uint16_t index = 0;
  uint16_t offset = 0;
  uint16_t* indexOut = nullptr;
  uint16_t* sizeOut = nullptr;
};

// Issues one clipboard function; answers AX, 0 meaning success. With the
// service absent (vectors 0:0 or an IRET) nothing happens and AX stays the
// function code, which is non-zero.
uint16_t ClipboardCall(uint16_t function, const ClipboardArgs& args);

}  // namespace platform
