#pragma once
// The virtual palmtop's screen and the graphics service's state: what the
// software graphics service draws on. Plain data, kept in the shared session.

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <ctime>

namespace palmtop {

constexpr int ScreenWidth = 640;
constexpr int ScreenHeight = 200;
constexpr int ScreenStride = ScreenWidth / 8;
constexpr std::size_t FramebufferBytes = ScreenStride * ScreenHeight;

// Row-major, one bit per pixel, most significant bit leftmost, 1 = ink.
using Framebuffer = std::array<uint8_t, FramebufferBytes>;

constexpr uint8_t ModeText = 0x03;
constexpr uint8_t ModeGraphics = 0x06;

struct GraphicsState {
  uint8_t mode = ModeText;
  uint8_t colour = 1;
  uint8_t rule = 0;
  uint16_t lineType = 0xFFFF;
  std::array<uint8_t, 8> fillPattern{};
  uint16_t font = 0x0A0B;
  int16_t x = 0;
  int16_t y = 0;
};

// The graphics text cursor (INT 10h DCxxh): an overlay, never part of the
// framebuffer.
struct TextCursor {
  uint8_t shown = 0;  // a byte, set when not 0: any process may write it
  int16_t x = 0;
  int16_t y = 0;
};

struct Screen {
  Framebuffer pixels{};
  GraphicsState state;
  TextCursor cursor;
};

inline bool PixelAt(const Framebuffer& fb, int x, int y) {
  return (fb[static_cast<std::size_t>(y * ScreenStride + x / 8)] >> (7 - x % 8)) & 1;
}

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
