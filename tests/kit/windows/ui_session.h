#pragma once
// The kit session of kit_session.h with what the windows, menus and dialogs
// tests share: graphics started, noise on the screen to draw over, keys for
// the BIOS buffer, screen comparisons and the heap's balance. A read from an
// empty BIOS buffer ends the test program (status 125) instead of waiting
// for a key that never comes.

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <sstream>
#include <thread>
#include <vector>

#include "kit/kit_session.h"
#include "palmtop/keyboard.h"
#include "palmtop/screen.h"
#include "platform/heap.h"

namespace kittest {

using palmtop::Framebuffer;

// Runs `program` on a thread of its own and gives it `keys` one at a time,
// each when it waits for a key with the BIOS buffer empty, taking a
// snapshot of the screen just before. A program still waiting after the last
// key ends the test program (status 125).
inline std::vector<Framebuffer> DriveProgram(palmtop::Session& session,
                                             const std::function<void()>& program,
                                             std::initializer_list<uint16_t> keys) {
  {
    palmtop::SessionLock lock(session);
    session.launcher = getpid();
  }
  std::vector<Framebuffer> shots;
  std::atomic<bool> done = false;
  std::thread thread([&] {
    program();
    done = true;
  });
  for (uint16_t key : keys) {
    for (int tries = 0;; ++tries) {
      {
        palmtop::SessionLock lock(session);
        if (session.driver.waiting == palmtop::WaitKind::Read && session.keyboard.count == 0) {
          shots.push_back(session.screen.pixels);
          palmtop::PostKey(session, key, 0);
          break;
        }
      }
      if (tries > 20000) {
        ADD_FAILURE() << "the program never waited for key " << shots.size();
        break;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
  }
  for (int tries = 0; !done && tries < 20000; ++tries)
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  {
    palmtop::SessionLock lock(session);
    session.launcher = 0x3FFFFFFF;
  }
  thread.join();
  return shots;
}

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

  std::vector<Framebuffer> Drive(const std::function<void()>& program,
                                 std::initializer_list<uint16_t> keys) {
    return DriveProgram(session(), program, keys);
  }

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
