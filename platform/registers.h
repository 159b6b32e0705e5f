#pragma once
// The register record that every service call of the programs carries.

#include <cstddef>
#include <cstdint>

namespace platform {

struct Registers {
  uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
  uint16_t si = 0, di = 0, bp = 0;
  uint16_t ds = 0, es = 0;
  uint16_t flags = 0;  // processor flags after the call
};

constexpr uint16_t ZeroFlag = 0x0040;

constexpr uint8_t High(uint16_t word) {
  return static_cast<uint8_t>(word >> 8);
}
constexpr uint8_t Low(uint16_t word) {
  return static_cast<uint8_t>(word & 0xFF);
}
constexpr uint16_t Word(uint8_t high, uint8_t low) {
  return static_cast<uint16_t>((high << 8) | low);
}

// What a far address (ES:DI, DS:SI) stands for on the host: the block and its
// size. A service never reads past `size`, whatever the block's content claims.
struct FarBlock {
  const void* data = nullptr;
  std::size_t size = 0;
};

// Issues software interrupt `number` with `regs`; the record receives the
// registers after the call. Returns AX. Services: 10h (graphics text cursor,
// AH = DCh), 15h (palmtop identification AX = 4DD4h, function 61h), 16h (BIOS
// keyboard), 5Fh (graphics service). Any other number does nothing.
uint16_t Interrupt(uint8_t number, Registers& regs, FarBlock block = {});

}  // namespace platform
