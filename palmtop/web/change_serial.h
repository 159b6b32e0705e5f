#pragma once
// Change serials in a web page: one program runs at a time, so a count is
// all there is; nobody sleeps on it.

#include <atomic>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <ctime>

namespace palmtop {

constexpr std::size_t SharedWordAlignment = alignof(uint32_t);
constexpr uint32_t SerialSleeper = 0x80000000u;

inline uint32_t SerialValue(uint32_t& serial) {
  return serial & ~SerialSleeper;
}

inline void AnnounceChange(uint32_t& serial) {
  serial = (serial + 1) & ~SerialSleeper;
}

}  // namespace palmtop
