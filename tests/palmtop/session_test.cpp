// The session's own rules: waiting that no dead process can break, the
// checks of its values, and flags that are bytes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <functional>
#include <random>
#include <string>

#include "palmtop/graphics.h"
#include "palmtop/keyboard.h"
#include "palmtop/session.h"

namespace {

using palmtop::Session;

struct Caught {
  std::string fault;
};

// Runs `body` in a child process, which shares the session's memory with
// this one through the owner's mapping, and ends with its result.
pid_t Fork(const std::function<int()>& body) {
  const pid_t pid = fork();
  if (pid == 0) _exit(body());
  return pid;
}

// The child's exit status, or 128 + the signal that ended it.
int Reap(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Ends the test process when a wait hangs for good, instead of leaving the
// run to the test's time limit.
class Watchdog {
 public:
  explicit Watchdog(unsigned seconds) { alarm(seconds); }
  ~Watchdog() { alarm(0); }
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;
};

TEST(SessionWait, PeersKilledWhileWaitingOrWakingLeaveWaitingWorking) {
  palmtop::SessionOwner owner;
  ASSERT_TRUE(owner.ok());
  Session& s = owner.session();
  Watchdog watchdog(120);
  std::mt19937 random(16);
  for (int round = 0; round < 60; ++round) {
    // One peer wakes and waits without pause, one only waits: each is killed
    // wherever it is, also inside the lock or the wait.
    const pid_t busy = Fork([&] {
      for (;;) {
        palmtop::SessionLock lock(s);
        ++s.screenSerial;
        palmtop::NotifyChange(s);
        palmtop::WaitForChange(s, 50'000);
      }
      return 0;
    });
    const pid_t waiter = Fork([&] {
      palmtop::SessionLock lock(s);
      for (;;) palmtop::WaitForChange(s, 1'000'000'000);
      return 0;
    });
    usleep(static_cast<useconds_t>(random() % 3000));
    kill(busy, SIGKILL);
    kill(waiter, SIGKILL);
    ASSERT_EQ(Reap(busy), 128 + SIGKILL);
    ASSERT_EQ(Reap(waiter), 128 + SIGKILL);
    // The survivor still takes the lock, wakes and waits.
    palmtop::SessionLock lock(s);
    palmtop::NotifyChange(s);
    palmtop::WaitForChange(s, 1'000'000);
  }
}

TEST(SessionWait, AChangeWakesAWaiterInAnotherProcess) {
  palmtop::SessionOwner owner;
  ASSERT_TRUE(owner.ok());
  Session& s = owner.session();
  const pid_t child = Fork([&] {
    alarm(60);  // not woken: SIGALRM ends the child, and the test fails
    palmtop::SessionLock lock(s);
    s.driver.request = 1;
    palmtop::NotifyChange(s);
    while (s.driver.answer != 1) palmtop::WaitForChange(s, int64_t{3600} * 1'000'000'000);
    return 0;
  });
  {
    palmtop::SessionLock lock(s);
    while (s.driver.request != 1) palmtop::WaitForChange(s, 10'000'000);
    s.driver.answer = 1;
    palmtop::NotifyChange(s);
  }
  EXPECT_EQ(Reap(child), 0);
}

TEST(SessionWait, AProcessThatDiedHoldingTheLockDoesNotKeepIt) {
  palmtop::SessionOwner owner;
  ASSERT_TRUE(owner.ok());
  Session& s = owner.session();
  Watchdog watchdog(60);
  const pid_t child = Fork([&] {
    palmtop::LockSession(s);
    s.keyboard.count = 1;
    _exit(9);
    return 0;
  });
  ASSERT_EQ(Reap(child), 9);
  palmtop::SessionLock lock(s);
  EXPECT_EQ(s.keyboard.count, 1);
}

// The C library's kind number of a priority-protected lock.
constexpr int PriorityProtectKind = 64;

// What a lock holds that no lock of a session holds, or an owner that keeps
// it: never a call into the C library that asserts or waits for ever.
TEST(SessionLockFault, ADamagedLockIsFoundAndAKeptOneIsGivenUp) {
  struct Case {
    const char* what;
    std::function<void(pthread_mutex_t&)> apply;
    palmtop::LockResult result;
  } cases[] = {
      {"garbage over it",
       [](pthread_mutex_t& m) { std::memset(static_cast<void*>(&m), 0xA5, sizeof m); },
       palmtop::LockResult::Damaged},
      // Priority protection: the C library asserts on the ceiling it finds.
      {"another kind", [](pthread_mutex_t& m) { m.__data.__kind = PriorityProtectKind; },
       palmtop::LockResult::Damaged},
      {"an owner no process can be", [](pthread_mutex_t& m) { m.__data.__lock = 0x3FFFFFFF; },
       palmtop::LockResult::Damaged},
      {"a live owner", [](pthread_mutex_t& m) { m.__data.__lock = 1; }, palmtop::LockResult::Held},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Session s;
    palmtop::InitSession(s);
    c.apply(s.lock);
    EXPECT_EQ(palmtop::LockSessionWithin(s, 20'000'000), c.result);
    palmtop::UnlockSession(s);  // leaves a damaged lock alone
    EXPECT_EQ(palmtop::LockFault(s) != nullptr, c.result == palmtop::LockResult::Damaged);
  }
}

TEST(SessionLockFault, AProgramEnds125OnADamagedLockAnd126OnAKeptOne) {
  Session s;
  palmtop::InitSession(s);
  s.lock.__data.__kind = PriorityProtectKind;
  EXPECT_EXIT(palmtop::KeyRead(s, true), testing::ExitedWithCode(125),
              "palmtop: the session's memory is damaged \\(session lock damaged\\)");
  palmtop::InitSession(s);
  s.lock.__data.__lock = 1;
  palmtop::SetDamageHandlerForTesting([](const char* fault) { throw Caught{fault}; });
  std::string caught;
  try {
    palmtop::KeyRead(s, true);
  } catch (const Caught& c) {
    caught = c.fault;
  }
  palmtop::SetDamageHandlerForTesting(nullptr);
  EXPECT_EQ(caught, "the session's lock was kept from this program for 10 s");
}

struct Damage {
  const char* what;
  std::function<void(Session&)> apply;
};

TEST(SessionFault, EachValueOutOfRangeIsFound) {
  const Damage damages[] = {
      {"buffer head", [](Session& s) { s.keyboard.head = palmtop::KeyBufferCapacity; }},
      {"buffer count", [](Session& s) { s.keyboard.count = palmtop::KeyBufferCapacity + 1; }},
      {"port reads", [](Session& s) { s.keyboard.portHeldReads = palmtop::PortHoldReads + 1; }},
      {"wait kind", [](Session& s) { s.driver.waiting = static_cast<palmtop::WaitKind>(3); }},
      {"clipboard size",
       [](Session& s) {
         s.clipboard.size = static_cast<uint32_t>(palmtop::ClipboardCapacity) + 1;
       }},
      {"clipboard mode",
       [](Session& s) { s.clipboardMode = static_cast<palmtop::ClipboardMode>(4); }},
      {"model", [](Session& s) { s.model = static_cast<palmtop::Model>(0xFF); }},
      {"launcher 0", [](Session& s) { s.launcher = 0; }},
      {"launcher -1", [](Session& s) { s.launcher = -1; }},
      {"heap limit", [](Session& s) { s.heapLimit = -2; }},
      {"write budget", [](Session& s) { s.writeBudget = INT64_MIN; }},
      {"last wait before", [](Session& s) { s.driver.lastWait = -1; }},
      {"last wait after", [](Session& s) { s.driver.lastWait = INT64_MAX; }},
      {"clock start before", [](Session& s) { s.clockStart = -1; }},
      {"clock start after", [](Session& s) { s.clockStart = INT64_MAX; }},
      {"clock base before", [](Session& s) { s.clockBase = INT64_MIN; }},
      {"clock base after", [](Session& s) { s.clockBase = INT64_MAX; }},
      {"trace name", [](Session& s) { s.traceFile.fill('x'); }},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.what);
    Session s;
    palmtop::InitSession(s);
    ASSERT_EQ(palmtop::SessionFault(s), nullptr);
    d.apply(s);
    const char* fault = palmtop::SessionFault(s);
    ASSERT_NE(fault, nullptr);
    EXPECT_NE(std::string(fault), "");
  }
}

TEST(SessionFault, ValuesAtTheirLimitsAreSound) {
  const Damage limits[] = {
      {"last slot", [](Session& s) { s.keyboard.head = palmtop::KeyBufferCapacity - 1; }},
      {"full buffer", [](Session& s) { s.keyboard.count = palmtop::KeyBufferCapacity; }},
      {"full clipboard",
       [](Session& s) { s.clipboard.size = static_cast<uint32_t>(palmtop::ClipboardCapacity); }},
      {"unlimited", [](Session& s) { s.heapLimit = s.writeBudget = -1; }},
      {"year 9999", [](Session& s) { s.clockBase = 253402300799; }},
      {"flags", [](Session& s) { s.resident = s.clockFixed = s.clipboard.open = 0xA5; }},
      {"longest trace name",
       [](Session& s) {
         s.traceFile.fill('x');
         s.traceFile.back() = '\0';
       }},
  };
  for (const Damage& d : limits) {
    SCOPED_TRACE(d.what);
    Session s;
    palmtop::InitSession(s);
    d.apply(s);
    EXPECT_EQ(palmtop::SessionFault(s), nullptr);
  }
}

TEST(SessionFault, ATestHandlerCatchesTheDamageAndTheLockIsFree) {
  Session s;
  palmtop::InitSession(s);
  s.keyboard.head = 200;
  palmtop::SetDamageHandlerForTesting([](const char* fault) { throw Caught{fault}; });
  std::string caught;
  try {
    palmtop::KeyRead(s, true);
  } catch (const Caught& c) {
    caught = c.fault;
  }
  palmtop::SetDamageHandlerForTesting(nullptr);
  EXPECT_EQ(caught, "keyboard buffer index out of range");
  EXPECT_EQ(pthread_mutex_trylock(&s.lock), 0);
  pthread_mutex_unlock(&s.lock);
}

TEST(SessionFault, ADamagedSessionEndsTheProgramWith125AndSaysWhy) {
  Session s;
  palmtop::InitSession(s);
  s.keyboard.count = 99;
  uint16_t code = 0;
  EXPECT_EXIT(palmtop::KeyCheck(s, true, code), testing::ExitedWithCode(125),
              "palmtop: the session's memory is damaged \\(keyboard buffer index out of range\\)");
}

// In the window a program may poll the keyboard without ever waiting in a
// read: it still ends once it has polled a second with no launcher.
TEST(Orphan, AProgramPollingTheWindowsKeyboardEndsWhenItsLauncherIsGone) {
  Session s;
  palmtop::InitSession(s);
  s.launcher = 0x3FFFFFFF;  // no such process
  uint16_t code = 0;
  EXPECT_FALSE(palmtop::KeyCheck(s, true, code)) << "one check answers";
  EXPECT_EXIT(
      {
        for (;;) palmtop::KeyCheck(s, true, code);
      },
      testing::ExitedWithCode(125), "");
}

// Any byte but 0 is a set flag, never only 1.
TEST(SessionFlags, AnyByteButZeroIsSet) {
  Session s;
  palmtop::InitSession(s);
  s.driver.scripted = 0x40;
  s.keyboard.portHeld = 0x80;
  s.keyboard.portCode = 0x38;
  s.keyboard.portHeldReads = 1;
  EXPECT_EQ(palmtop::KeyPortRead(s), 0x38);  // still held for one read
  EXPECT_EQ(palmtop::KeyPortRead(s), 0xB8);  // scripted: released at once
  EXPECT_EQ(s.keyboard.portHeld, 0);

  s.screen.cursor.shown = 0xC3;
  s.screen.cursor.x = 100;
  s.screen.cursor.y = 50;
  EXPECT_NE(palmtop::ComposeScreen(s.screen), s.screen.pixels) << "the cursor is drawn";
  s.screen.cursor.shown = 0;
  EXPECT_EQ(palmtop::ComposeScreen(s.screen), s.screen.pixels);
}

TEST(Lifeline, HangsUpWhenTheOwnerEndsThoughProgramsItStartedRunOn) {
  int readEnd = -1;
  pid_t program = -1;
  {
    palmtop::SessionOwner owner;
    ASSERT_TRUE(owner.ok());
    const std::string variable = owner.variable();
    const std::size_t comma = variable.find(',');
    ASSERT_NE(comma, std::string::npos) << variable;
    EXPECT_EQ(std::stoi(variable.substr(0, comma)), owner.fd());
    const int lifeline = std::stoi(variable.substr(comma + 1));
    EXPECT_EQ(fcntl(lifeline, F_GETFD) & FD_CLOEXEC, 0) << "a program must inherit it";
    readEnd = dup(lifeline);
    pollfd p{readEnd, POLLIN, 0};
    EXPECT_EQ(poll(&p, 1, 0), 0) << "the owner lives";
    // A program inherits every descriptor not closed on exec.
    char sleep[] = "sleep";
    char seconds[] = "30";
    char* argv[] = {sleep, seconds, nullptr};
    ASSERT_EQ(posix_spawnp(&program, "sleep", nullptr, nullptr, argv, environ), 0);
  }
  pollfd p{readEnd, POLLIN, 0};
  EXPECT_EQ(poll(&p, 1, 0), 1);
  EXPECT_NE(p.revents & POLLHUP, 0) << "the program must not hold the write end";
  kill(program, SIGKILL);
  Reap(program);
  close(readEnd);
}

}  // namespace
