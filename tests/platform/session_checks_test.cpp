// The host services on a session whose memory a peer has damaged: each call
// checks the session first and ends the program with 125 and a message. And
// the trace file, which follows the session it was opened for.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>

#include "palmtop/session.h"
#include "platform/bios.h"
#include "platform/clipboard.h"
#include "platform/dos.h"
#include "platform/graphics.h"
#include "platform/heap.h"
#include "platform/host/process.h"
#include "platform/keyboard.h"
#include "platform/registers.h"

namespace {

namespace fs = std::filesystem;
using ::testing::ExitedWithCode;

// Installs a session for the platform calls and also hands it to the tests, which write bad values
// straight into its fields. Damage left at the end of a test goes away with the fixture.
class SessionChecks : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(owner_.ok());
    palmtop::SetSessionForTesting(&session());
  }
  void TearDown() override { palmtop::SetSessionForTesting(nullptr); }
  palmtop::Session& session() { return owner_.session(); }

  palmtop::SessionOwner owner_;
};

// Raises one interrupt with only AX chosen by the caller, the register that carries the function
// code.
uint16_t Call(uint8_t number, uint16_t ax) {
  platform::Registers r;
  r.ax = ax;
  return platform::Interrupt(number, r);
}

struct Service {
  const char* name;
  std::function<void()> call;
};

// The lambdas capture nothing and name no session, so the table can be built before any exists;
// each works on the one installed when it is called. The heap entry frees what it allocates, so a
// run on a sound session leaves no block held.
const Service Services[] = {
    {"key read", [] { Call(platform::KeyboardInterrupt, 0x1000); }},
    {"key check", [] { platform::KeyCheckStub(0x1100); }},
    {"port", [] { platform::PortRead(platform::KeyboardDataPort); }},
    {"graphics", [] { Call(platform::GraphicsInterrupt, 0x0901); }},
    {"cursor", [] { Call(platform::VideoInterrupt, 0xDC06); }},
    {"identify", [] { Call(platform::SystemInterrupt, platform::IdentifyCall); }},
    {"clipboard", [] { platform::ClipboardCall(platform::ClipOpen, {}); }},
    {"vector", [] { platform::ReadInterruptVector(0x7E); }},
    {"heap", [] { platform::HeapFree(platform::HeapAlloc(16)); }},
    {"dos", [] { platform::dos::Exists("C:\\ICON.ICN"); }},
    {"clock", [] { platform::dos::Time(); }},
};

// The dying child shares the session's memory: the test mends it after each.
TEST_F(SessionChecks, EveryServiceEndsTheProgramOnADamagedSession) {
  for (const Service& service : Services) {
    SCOPED_TRACE(service.name);
    // The statement runs in a child process. Its exit(0) is reached only when the service returns
    // in spite of the damage, and status 0 then fails the match with 125.
    EXPECT_EXIT(
        {
          session().keyboard.head = 0xEE;
          service.call();
          std::exit(0);
        },
        ExitedWithCode(125),
        "^palmtop: the session's memory is damaged \\(keyboard buffer index out of range\\)");
    // Without this the next child would start with two faults and could report the keyboard's in
    // place of the clipboard's.
    session().keyboard.head = 0;
    EXPECT_EXIT(
        {
          session().clipboard.size = 0xFFFFFFFF;
          service.call();
          std::exit(0);
        },
        ExitedWithCode(125), "clipboard size out of range");
    session().clipboard.size = 0;
  }
}

TEST_F(SessionChecks, DamageWhileAProgramWaitsForAKeyEndsItThere) {
  session().launcher = getpid();
  EXPECT_EXIT(
      {
        std::thread peer([this] {
          // The pause lets the main thread get past the check at the start of the call and into
          // its wait. Damage done at once could be found on entry, and the wait would go untested.
          std::this_thread::sleep_for(std::chrono::milliseconds(50));
          // The lock is held over both the write and the notice, so another holder of the lock
          // sees them as one change.
          palmtop::SessionLock lock(session());
          session().keyboard.count = 0x80;
          palmtop::NotifyChange(session());
        });
        peer.detach();
        Call(platform::KeyboardInterrupt, 0x1000);
        std::exit(0);
      },
      ExitedWithCode(125), "keyboard buffer index out of range");
}

TEST_F(SessionChecks, ASoundSessionIsServed) {
  session().launcher = getpid();
  for (const Service& service : Services) {
    // The std::string makes this a comparison of characters; two const char pointers would compare
    // addresses.
    if (std::string(service.name) == "key read") continue;  // would wait for a key
    service.call();
  }
  // A null fault means sound: the calls above must not have damaged the session themselves.
  EXPECT_EQ(palmtop::SessionFault(session()), nullptr);
}

// A file that cannot be opened gives an empty string, not an error.
std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// However the tests before it ran, a session's trace goes to its own file.
TEST(HostTrace, FollowsTheSessionAndItsTraceFile) {
  std::string pattern = (fs::temp_directory_path() / "host_trace.XXXXXX").string();
  // mkdtemp writes the real name over the X's in place, so pattern has to be a writable string and
  // temp is taken from it only afterwards.
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path temp = pattern;
  // A later round's session may lie at the same address as the one before, so a trace file
  // remembered by address alone would show up here as text in the wrong file.
  for (int round = 0; round < 3; ++round) {
    palmtop::SessionOwner owner;
    ASSERT_TRUE(owner.ok());
    palmtop::SetSessionForTesting(&owner.session());
    platform::host::Trace("untraced %d", round);  // no trace file named yet
    const std::string name = (temp / ("trace" + std::to_string(round) + ".txt")).string();
    // The name arrives after a Trace call has already found none, so the next call has to look at
    // the session again.
    std::copy(name.begin(), name.end(), owner.session().traceFile.begin());
    EXPECT_TRUE(platform::host::Tracing());
    platform::host::Trace("round %d", round);
    palmtop::SetSessionForTesting(nullptr);
    EXPECT_FALSE(platform::host::Tracing());
    // Only the end of the file is compared, for round 2 " round 2" and a newline, which leaves
    // open what comes before it. This check also fails on a missing file, which the search for
    // "untraced" would let pass.
    EXPECT_THAT(Contents(name), ::testing::EndsWith(" round " + std::to_string(round) + "\n"));
    EXPECT_EQ(Contents(name).find("untraced"), std::string::npos);
  }
  // With an error_code remove_all reports failure through it and not by a filesystem_error, so a
  // failed clean-up does not fail the test.
  std::error_code ignored;
  fs::remove_all(temp, ignored);
}

}  // namespace
