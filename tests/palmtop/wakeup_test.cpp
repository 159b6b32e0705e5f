// What wakes the window and what a new program finds on the keyboard: the
// change serials it sleeps on, and the keyboard's state at a program start.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "palmtop/keyboard.h"
#include "palmtop/screen.h"
#include "palmtop/session.h"

namespace {

TEST(ChangeSerial, AWatcherAsleepIsWokenByTheNextChange) {
  uint32_t serial = 41;
  std::atomic<bool> awake{false};
  std::thread watcher([&] {
    // Bounded, so that a lost wake-up fails the test instead of hanging it.
    for (int n = 0; n < 50 && palmtop::SerialValue(serial) == 41; ++n)
      palmtop::SleepWhileUnchanged(serial, 41, 100'000'000);
    awake = true;
  });
  while ((std::atomic_ref<uint32_t>(serial).load() & palmtop::SerialSleeper) == 0)
    std::this_thread::yield();
  EXPECT_EQ(palmtop::SerialValue(serial), 41u) << "the sleeper bit shows in the count";
  palmtop::AnnounceChange(serial);
  watcher.join();
  EXPECT_TRUE(awake);
  EXPECT_EQ(serial, 42u) << "the change clears the sleeper bit";
}

TEST(ChangeSerial, CountsWrapWithinThirtyOneBitsAndAChangedCountNeverSleeps) {
  uint32_t serial = 0x7FFFFFFF;
  palmtop::AnnounceChange(serial);
  EXPECT_EQ(serial, 0u);
  palmtop::SleepWhileUnchanged(serial, 5, -1);  // 0 is not 5: returns at once
  EXPECT_EQ(serial, 0u) << "no sleeper bit set for a count already moved on";
}

TEST(KeysForNewProgram, NothingTypedBeforeTheStartReachesTheProgram) {
  auto session = std::make_unique<palmtop::Session>();
  palmtop::InitSession(*session);
  palmtop::Session& s = *session;
  {
    palmtop::SessionLock lock(s);
    palmtop::PostKey(s, 0xC800, 0x7A);  // MENU, shown on the port
    palmtop::PostKey(s, 0x1C0D, 0);
    s.keyboard.windowHeld = 0x7A;  // and still held in the window
    palmtop::KeysForNewProgram(s);
    palmtop::PostKey(s, 0x3B00, 0);  // typed after the start
  }
  EXPECT_EQ(palmtop::KeyPortRead(s), 0x7A | palmtop::PortReleased);
  uint16_t code = 0;
  ASSERT_TRUE(palmtop::KeyCheck(s, true, code));
  EXPECT_EQ(code, 0x3B00);
  EXPECT_EQ(s.keyboard.count, 1);
}

}  // namespace
