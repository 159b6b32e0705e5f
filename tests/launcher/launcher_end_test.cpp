// End-to-end tests of how a run ends when something goes wrong around the
// program: its launcher killed and not yet reaped, a session damaged by a
// program, seen by the program or by the launcher alone.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/e2e.h"

namespace {

using ::testing::HasSubstr;

int Reap(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// As Python's subprocess.run(capture_output=True) does: the launcher's output
// is read to its end before the launcher is reaped. Killed at once, the
// launcher stays a zombie until then; its program must still notice that it
// is gone and end, or the output never ends.
TEST(LauncherEnd, AProgramWhoseLauncherWasKilledEndsBeforeTheLauncherIsReaped) {
  e2e::TempDir tmp;
  std::string keys;
  for (int i = 0; i < 20000; ++i) keys += "\"bdefghijk\" ";
  e2e::WriteFile(tmp / "keys", keys + "\"q\"");

  // Orphans come to this process, so that the program's status can be read.
  ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  int out[2];
  ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const std::vector<std::string> argv = {e2e::Bin("palmtop"), "--headless", "--keys-file",
                                         (tmp / "keys").string(), e2e::Bin("keyecho")};
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t launcher = -1;
  ASSERT_EQ(posix_spawn(&launcher, args[0], &actions, nullptr, args.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);

  std::string text;
  bool killed = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  for (;;) {
    pollfd p{out[0], POLLIN, 0};
    if (std::chrono::steady_clock::now() > deadline) break;
    if (poll(&p, 1, 100) <= 0) continue;
    char buffer[4096];
    const ssize_t n = read(out[0], buffer, sizeof buffer);
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
    if (!killed && text.find("KEY ") != std::string::npos) {
      ASSERT_EQ(kill(launcher, SIGKILL), 0);
      killed = true;
    }
  }
  close(out[0]);
  EXPECT_TRUE(killed) << text.substr(0, 200);
  EXPECT_LT(std::chrono::steady_clock::now(), deadline) << "the program kept its output open";
  EXPECT_EQ(Reap(launcher), 128 + SIGKILL);
  // The program, reparented here: it ended by itself with 125.
  int status = 0;
  const pid_t program = waitpid(-1, &status, 0);
  ASSERT_GT(program, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 125) << status;
  prctl(PR_SET_CHILD_SUBREAPER, 0);
}

// The pid the program printed first.
pid_t PokedPid(const std::string& out) {
  return out.rfind("PID ", 0) == 0 ? std::stoi(out.substr(4)) : -1;
}

TEST(LauncherEnd, ADamagedSessionEndsTheRunWith125AndSaysSo) {
  struct Case {
    std::vector<std::string> program;
    std::string says;
  } cases[] = {
      // The program's next call finds it (or the launcher first).
      {{"head"}, "the session's memory is damaged (keyboard buffer index out of range)"},
      // The program makes no call: the launcher finds it and ends it.
      {{"lastWait", "--quiet"},
       "palmtop: the session's memory is damaged (key wait time out of range); the programs end"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program[0]);
    std::vector<std::string> a = {"--headless", "--keys", "F1", e2e::Bin("sesspoke")};
    a.insert(a.end(), c.program.begin(), c.program.end());
    const e2e::RunResult r = e2e::RunPalmtop(a);
    EXPECT_EQ(r.status, 125) << r.err;
    EXPECT_THAT(r.err, HasSubstr(c.says));
    const pid_t program = PokedPid(r.out);
    ASSERT_GT(program, 0) << r.out;
    // Nothing of the run is left: the program is gone, not asleep.
    for (int i = 0; i < 200 && kill(program, 0) == 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_NE(kill(program, 0), 0);
  }
}

TEST(LauncherEnd, AProgramThatKeepsTheSessionLockedIsEndedByTheTimeout) {
  e2e::TempDir tmp;
  const std::string shot = (tmp / "end.pbm").string();
  const e2e::RunResult r = e2e::RunPalmtop(
      {"--headless", "--timeout", "1", "--screenshot", shot, e2e::Bin("sesspoke"), "hold"});
  EXPECT_EQ(r.status, 126) << r.err;
  EXPECT_THAT(r.err, HasSubstr("palmtop: a program held the session for 1 s"));
  EXPECT_FALSE(e2e::ReadPicture(shot).empty());
  const pid_t program = PokedPid(r.out);
  ASSERT_GT(program, 0) << r.out;
  for (int i = 0; i < 200 && kill(program, 0) == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_NE(kill(program, 0), 0);
}

}  // namespace
