#pragma once
// Change serials on a Linux host: a futex in the shared session.

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <ctime>

namespace palmtop {

// The alignment of a word in the session that several processes use at once.
constexpr std::size_t SharedWordAlignment = std::atomic_ref<uint32_t>::required_alignment;

// ---- Change serials ---------------------------------------------------------
// A count in the shared session that writers bump after each change (every
// drawing call bumps the screen's) and one watcher may sleep on, as a futex.
// The top bit says that the watcher sleeps: only then does a writer make the
// system call that wakes it, so a drawing call costs none while nobody waits.

constexpr uint32_t SerialSleeper = 0x80000000u;

// The count, without the sleeper bit.
inline uint32_t SerialValue(uint32_t& serial) {
  return std::atomic_ref<uint32_t>(serial).load(std::memory_order_acquire) & ~SerialSleeper;
}

// Bumps the count (it wraps within 31 bits) and wakes a watcher that sleeps.
inline void AnnounceChange(uint32_t& serial) {
  std::atomic_ref<uint32_t> s(serial);
  uint32_t old = s.load(std::memory_order_relaxed);
  while (!s.compare_exchange_weak(old, (old + 1) & ~SerialSleeper, std::memory_order_acq_rel,
                                  std::memory_order_relaxed)) {
  }
  if ((old & SerialSleeper) != 0)
    syscall(SYS_futex, &serial, FUTEX_WAKE, INT_MAX, nullptr, nullptr, 0);
}

// Sleeps while the count is still `seen`, for at most `nanoseconds` (a
// negative bound: none). May return early; the caller looks again.
inline void SleepWhileUnchanged(uint32_t& serial, uint32_t seen, int64_t nanoseconds) {
  std::atomic_ref<uint32_t> s(serial);
  uint32_t value = s.load(std::memory_order_acquire);
  if ((value & ~SerialSleeper) != seen) return;
  if ((value & SerialSleeper) == 0) {
    if (!s.compare_exchange_strong(value, value | SerialSleeper, std::memory_order_acq_rel))
      return;  // a writer came first
    value |= SerialSleeper;
  }
  timespec bound{static_cast<time_t>(nanoseconds / 1000000000),
                 static_cast<long>(nanoseconds % 1000000000)};
  syscall(SYS_futex, &serial, FUTEX_WAIT, value, nanoseconds < 0 ? nullptr : &bound, nullptr, 0);
}

}  // namespace palmtop
