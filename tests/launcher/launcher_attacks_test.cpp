// The launcher attacked as a hostile user or a broken machine would: a lock
// kept from outside, FIFOs and closed pipes as its outputs, endless key
// files, impossible dates, a disk that takes no more. Each attack ends the
// run with its status and one line saying why (or goes on), and leaves every
// file it should not touch as it was.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/e2e.h"

namespace {

using ::testing::HasSubstr;

// How the launcher is started besides its arguments.
struct RunSetup {
  bool stdoutClosed = false;  // standard output a pipe whose reader has gone
  // Once the program has said "PID ": no file may grow past this, as on a
  // full disk (the session's memory is made before, and is larger).
  rlim_t fileSize = RLIM_INFINITY;
};

// Runs the launcher with its output and errors in files of `logs`.
e2e::RunResult RunAttacked(const std::vector<std::string>& arguments, const RunSetup& setup,
                           const std::filesystem::path& logs) {
  std::vector<std::string> argv{e2e::Bin("palmtop")};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const std::string out = (logs / "out.txt").string(), err = (logs / "err.txt").string();
  int gone[2] = {-1, -1};
  if (setup.stdoutClosed && pipe(gone) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    const int in = open("/dev/null", O_RDONLY);
    const int o = setup.stdoutClosed ? gone[1] : open(out.c_str(), O_WRONLY | O_CREAT, 0644);
    const int e = open(err.c_str(), O_WRONLY | O_CREAT, 0644);
    if (setup.stdoutClosed) close(gone[0]);
    dup2(in, 0);
    dup2(o, 1);
    dup2(e, 2);
    // A write past the limit fails instead of raising SIGXFSZ.
    signal(SIGXFSZ, SIG_IGN);
    execv(args[0], args.data());
    _exit(127);
  }
  if (setup.stdoutClosed) {
    close(gone[0]);
    close(gone[1]);
  }
  if (setup.fileSize != RLIM_INFINITY) {
    for (int i = 0; i < 1000 && e2e::ReadFile(out).find("PID ") == std::string::npos; ++i)
      usleep(10000);
    const rlimit limit{setup.fileSize, setup.fileSize};
    prlimit(pid, RLIMIT_FSIZE, &limit, nullptr);
  }
  e2e::RunResult r;
  int status = 0;
  if (pid > 0 && waitpid(pid, &status, 0) == pid)
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  r.out = e2e::ReadFile(out);
  r.err = e2e::ReadFile(err);
  return r;
}

// A helper a program left behind, ended by the pid it printed.
void EndHelper(const std::string& out) {
  const std::size_t at = out.find("HELPER ");
  if (at != std::string::npos) kill(std::atoi(out.c_str() + at + 7), SIGKILL);
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(LauncherAttacks, EachEndsWithItsStatusAndOneLineAndTouchesNoOtherFile) {
  // A previous screenshot, and the FIFOs nobody reads.
  std::string picture = "P4\n640 200\n";
  for (int i = 0; i < 16000; ++i) picture += static_cast<char>(i * 7);
  const std::string sesspoke = e2e::Bin("sesspoke"), keyecho = e2e::Bin("keyecho");
  const std::string held3 = "palmtop: a program held the session for 3 s";
  const std::string notRegular = ": it is not a regular file";
  struct Attack {
    std::string name;
    std::vector<std::string> arguments;  // "@NAME": NAME in the attack's folder
    RunSetup setup;
    int status;
    std::string says;                  // how each line on standard error begins; "" for none
    std::string output;                // what standard output holds too
    std::vector<std::string> written;  // files that may change
  } attacks[] = {
      {"a helper in a session of its own keeps the lock",
       {"--headless", "--timeout", "3", "--keys", "RIGHT F10", sesspoke, "detach"},
       {},
       126,
       held3,
       "HELPER ",
       {}},
      {"the helper keeps it past the program's own wait",
       {"--headless", "--keys", "RIGHT F10", sesspoke, "detach"},
       {},
       126,
       "palmtop: the session's lock was kept from this program for 10 s; the program ends",
       "HELPER ",
       {}},
      {"a live owner written into the lock word",
       {"--headless", "--timeout", "3", "--keys", "RIGHT F10", sesspoke, "owner"},
       {},
       126,
       held3,
       "",
       {}},
      {"garbage in the lock",
       {"--headless", "--timeout", "3", "--keys", "RIGHT F10", sesspoke, "garbage"},
       {},
       125,
       "palmtop: the session's memory is damaged (session lock damaged); the program",
       "",
       {}},
      {"the screenshot a FIFO",
       {"--headless", "--timeout", "2", "--screenshot", "@f.pbm", "--keys", "RIGHT", keyecho},
       {},
       124,
       "palmtop: cannot write screenshot @f.pbm" + notRegular,
       "KEY 4D00",
       {}},
      {"a shot token onto a FIFO, then a key",
       {"--headless", "--timeout", "2", "--keys", "shot:@f.png RIGHT", keyecho},
       {},
       124,
       "palmtop: cannot write screenshot @f.png" + notRegular,
       "KEY 4D00",
       {}},
      {"the trace a FIFO nobody reads",
       {"--headless", "--timeout", "2", "--trace", "@tr.fifo", "--keys", "RIGHT", keyecho},
       {},
       124,
       "palmtop: no trace: nothing reads the FIFO @tr.fifo",
       "KEY 4D00",
       {}},
      {"the trace a pipe whose reader has gone",
       {"--headless", "--trace", "/dev/stdout", e2e::Bin("cgagraph")},
       {.stdoutClosed = true},
       0,
       "",
       "",
       {}},
      {"an endless key file",
       {"--headless", "--keys-file", "/dev/zero", keyecho},
       {},
       125,
       "palmtop: key file /dev/zero is over 1048576 bytes, the most a key script may hold",
       "",
       {}},
      {"an endless random key file",
       {"--headless", "--keys-file", "/dev/urandom", keyecho},
       {},
       125,
       "palmtop: key file /dev/urandom is over 1048576 bytes, the most a key script may hold",
       "",
       {}},
      {"a date that does not exist",
       {"--headless", "--clock", "2024-02-30T00:00:00", keyecho},
       {},
       125,
       "palmtop: --clock: the date 2024-02-30 does not exist",
       "",
       {}},
      {"no room for the new screenshot",
       {"--headless", "--timeout", "2", "--screenshot", "@old.pbm", sesspoke, "hold"},
       {.fileSize = 4096},
       126,
       "palmtop: a program held the session for 2 s\n"
       "palmtop: cannot write screenshot @old.pbm: File too large",
       "",
       {}},
      {"room for it: the old one replaced whole",
       {"--headless", "--screenshot", "@old.pbm", "--keys", "\"q\"", keyecho},
       {},
       0,
       "",
       "",
       {"old.pbm"}},
  };
  for (const Attack& a : attacks) {
    SCOPED_TRACE(a.name);
    e2e::TempDir tmp, logs;
    const std::string folder = tmp.path().string() + "/";
    e2e::WriteFile(tmp / "old.pbm", picture);
    for (const char* fifo : {"f.pbm", "f.png", "tr.fifo"})
      ASSERT_EQ(mkfifo((tmp / fifo).c_str(), 0644), 0);
    auto inFolder = [&](std::string text) {
      for (std::size_t at; (at = text.find('@')) != std::string::npos;) text.replace(at, 1, folder);
      return text;
    };
    std::vector<std::string> arguments;
    for (const std::string& argument : a.arguments) arguments.push_back(inFolder(argument));
    const e2e::TreeFiles before = e2e::FilesUnder(tmp.path());

    const e2e::RunResult r = RunAttacked(arguments, a.setup, logs.path());
    EndHelper(r.out);

    EXPECT_EQ(r.status, a.status) << r.err;
    const std::vector<std::string> says = SplitLines(inFolder(a.says)), got = SplitLines(r.err);
    ASSERT_EQ(got.size(), says.size()) << r.err;
    for (std::size_t i = 0; i < says.size(); ++i) EXPECT_EQ(got[i].rfind(says[i], 0), 0u) << r.err;
    EXPECT_THAT(r.out, HasSubstr(a.output));
    e2e::TreeFiles after = e2e::FilesUnder(tmp.path());
    e2e::TreeFiles kept;
    for (const auto& file : after)
      if (std::find(a.written.begin(), a.written.end(), file.first) == a.written.end())
        kept.push_back(file);
    e2e::TreeFiles expected;
    for (const auto& file : before)
      if (std::find(a.written.begin(), a.written.end(), file.first) == a.written.end())
        expected.push_back(file);
    EXPECT_EQ(kept, expected) << "a file changed, or one was left behind";
    for (const char* fifo : {"f.pbm", "f.png", "tr.fifo"})
      EXPECT_TRUE(std::filesystem::is_fifo(tmp / fifo)) << fifo;
    for (const std::string& file : a.written) {
      SCOPED_TRACE(file);
      const e2e::Picture shot = e2e::ReadPicture(tmp / file);
      EXPECT_EQ(shot.width, 640);
    }
  }
}

}  // namespace
