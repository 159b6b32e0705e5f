#pragma once
// The kit session of kit_session.h with what the windows, menus and dialogs
// tests share: graphics started, noise on the screen to draw over, keys for
// the BIOS buffer, screen comparisons and the heap's balance. A read from an
// empty BIOS buffer ends the test program (status 125) instead of waiting
// for a key that never comes.

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <sstream>

#include "kit/kit_session.h"
#include "palmtop/keyboard.h"
#include "palmtop/screen.h"
#include "platform/heap.h"

namespace kittest {

using palmtop::Framebuffer;

class UiSession : public KitSession {
 protected:
  void SetUp() override {
    KitSession::SetUp();
    // A launcher that is gone: a read that would wait ends the program.
    session().launcher = 0x3FFFFFFF;
    ASSERT_EQ(KitStart(1), 1);
    heapBefore_ = platform::HeapInUse();
  }

  // Fills the screen with a fixed pseudo-random pattern.
  void Noise(uint32_t seed = 12345) {
    for (uint8_t& b : screen().pixels) {
      seed = seed * 1664525u + 1013904223u;
      b = static_cast<uint8_t>(seed >> 24);
    }
  }
  void Clear() { screen().pixels.fill(0); }
  Framebuffer Snapshot() { return screen().pixels; }

  void Keys(std::initializer_list<uint16_t> keys) {
    palmtop::SessionLock lock(session());
    for (uint16_t k : keys) palmtop::PostKey(session(), k, 0);
  }
  int Pending() { return session().keyboard.count; }

  std::size_t HeapGrowth() const { return platform::HeapInUse() - heapBefore_; }

  // Pixels of a row from x1 to x2 as '#' and '.'.
  std::string Row(int y, int x1, int x2) {
    std::string s;
    for (int x = x1; x <= x2; ++x) s += Pixel(x, y) ? '#' : '.';
    return s;
  }

 private:
  std::size_t heapBefore_ = 0;
};

inline testing::AssertionResult SameScreen(const Framebuffer& got, const Framebuffer& want,
                                           int x1 = 0, int y1 = 0, int x2 = 639, int y2 = 199) {
  std::ostringstream out;
  int bad = 0;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x)
      if (palmtop::PixelAt(got, x, y) != palmtop::PixelAt(want, x, y) && ++bad <= 8)
        out << " (" << x << "," << y << ")";
  if (bad == 0) return testing::AssertionSuccess();
  return testing::AssertionFailure() << bad << " pixels differ:" << out.str();
}

// Key codes as the BIOS delivers them (scan code and ASCII).
constexpr uint16_t BiosEnter = 0x1C0D;
constexpr uint16_t BiosEsc = 0x011B;
constexpr uint16_t BiosTab = 0x0F09;
constexpr uint16_t BiosSpace = 0x3920;
constexpr uint16_t BiosBackspace = 0x0E08;
inline uint16_t Char(char c) {
  return static_cast<uint16_t>(static_cast<uint8_t>(c));
}

}  // namespace kittest
