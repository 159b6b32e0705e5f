// End-to-end tests of the launcher's window on a virtual X display (Xvfb):
// real key events from xdotool reach the program as palmtop key codes, the
// window shows the screen integer-scaled in the two LCD colours, and closing
// the window ends the program. Skipped where Xvfb, xdotool or ImageMagick's
// import is not installed.
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "palmtop/session.h"
#include "support/e2e.h"

extern char** environ;

namespace {

using Args = std::vector<std::string>;
using namespace std::chrono_literals;

constexpr uint32_t Ink = 0x303810;
constexpr uint32_t Glass = 0xA0A8A0;
// Generous: sanitizer builds on a busy machine start slowly.
constexpr auto Bound = 30s;

std::string FindTool(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path == nullptr ? "/usr/bin:/bin" : path);
  for (std::string dir; std::getline(dirs, dir, ':');) {
    std::string candidate = dir + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

// Polls `done` until it holds or the bound passes.
bool WaitFor(const std::function<bool()>& done) {
  auto end = std::chrono::steady_clock::now() + Bound;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

// A process started in the background, stopped and reaped when the object
// goes unless it has ended by itself.
class Child {
 public:
  Child(const Args& argv, const std::string& out, const std::string& err,
        std::optional<int> passFd = {}) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (passFd) posix_spawn_file_actions_adddup2(&actions, *passFd, 3);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    if (posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Child() {
    if (pid_ <= 0 || status_) return;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  // The exit status (128 + signal for a signal) once it has ended.
  std::optional<int> Ended() {
    if (!status_ && pid_ > 0) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_)
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    return status_;
  }

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
};

// A virtual X display of 1280 x 800 for the whole test program. Xvfb picks a
// free display number itself and writes it once it accepts clients.
class Display {
 public:
  static Display& Get() {
    static Display display;
    return display;
  }
  const std::string& unavailable() const { return unavailable_; }
  const std::string& name() const { return name_; }

 private:
  Display() {
    for (const char* tool : {"Xvfb", "xdotool", "import"}) {
      if (FindTool(tool).empty()) {
        unavailable_ = std::string(tool) + " is not installed";
        return;
      }
    }
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0) {
      unavailable_ = "no pipe";
      return;
    }
    // No auto-repeat: a key the tests hold down must not type itself again
    // while a slow (sanitizer) build gets to the next step.
    server_.emplace(Args{FindTool("Xvfb"), "-displayfd", "3", "-screen", "0", "1280x800x24",
                         "-nolisten", "tcp", "-r"},
                    (dir_ / "xvfb.out").string(), (dir_ / "xvfb.err").string(), ready[1]);
    close(ready[1]);
    std::string number;
    pollfd p{ready[0], POLLIN, 0};
    char buf[16];
    while (poll(&p, 1, 30000) > 0) {
      ssize_t n = read(ready[0], buf, sizeof buf);
      if (n <= 0) break;
      number.append(buf, static_cast<std::size_t>(n));
      if (number.find('\n') != std::string::npos) break;
    }
    close(ready[0]);
    while (!number.empty() && (number.back() == '\n' || number.back() == ' ')) number.pop_back();
    struct stat st {};
    std::string socket = "/tmp/.X11-unix/X" + number;
    if (number.empty() || stat(socket.c_str(), &st) != 0) {
      unavailable_ = "Xvfb did not start: " + e2e::ReadFile(dir_ / "xvfb.err");
      return;
    }
    name_ = ":" + number;
    setenv("DISPLAY", name_.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
  }

  e2e::TempDir dir_;
  std::optional<Child> server_;
  std::string unavailable_;
  std::string name_;
};

// A busy X server now and then drops a connection it has just accepted; a
// tool that could not connect has done nothing yet and is run again.
e2e::RunResult RunX(Args argv) {
  e2e::RunResult r;
  for (int attempt = 0; attempt < 20; ++attempt) {
    r = e2e::Run(argv);
    if (r.err.find("an't open display") == std::string::npos &&
        r.err.find("unable to open X server") == std::string::npos)
      break;
  }
  return r;
}

std::string Xdotool(const Args& args) {
  Args argv{FindTool("xdotool")};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunX(argv).out;
}

// What the window shows, as captured from the X server.
struct Capture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> rgb;
  uint32_t at(int x, int y) const { return rgb[static_cast<std::size_t>(y * width + x)]; }
};

Capture CaptureWindow(const std::string& window, const std::filesystem::path& file) {
  Capture c;
  RunX({FindTool("import"), "-window", window, "-depth", "8", "ppm:" + file.string()});
  std::istringstream in(e2e::ReadFile(file));
  std::string magic;
  int maxval = 0;
  in >> magic >> c.width >> c.height >> maxval;
  in.get();
  if (magic != "P6" || maxval != 255 || c.width <= 0 || c.height <= 0) return {};
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::size_t n = static_cast<std::size_t>(c.width) * static_cast<std::size_t>(c.height);
  if (data.size() < n * 3) return {};
  c.rgb.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    auto b = [&](std::size_t k) { return static_cast<uint32_t>(static_cast<uint8_t>(data[k])); };
    c.rgb[i] = b(3 * i) << 16 | b(3 * i + 1) << 8 | b(3 * i + 2);
  }
  return c;
}

// The palmtop's screen seen through a window at `scale`: empty unless every
// pixel is one of the two LCD colours and every scale x scale block is of one
// colour.
e2e::Picture Unscale(const Capture& c, int scale, std::string& why) {
  e2e::Picture p;
  if (c.width != 640 * scale || c.height != 200 * scale) {
    why = "window is " + std::to_string(c.width) + " x " + std::to_string(c.height);
    return p;
  }
  p.width = 640;
  p.height = 200;
  p.ink.resize(640 * 200);
  for (int y = 0; y < c.height; ++y) {
    for (int x = 0; x < c.width; ++x) {
      uint32_t colour = c.at(x, y);
      if (colour != Ink && colour != Glass) {
        char text[64];
        std::snprintf(text, sizeof text, "pixel (%d, %d) is %06X", x, y, colour);
        why = text;
        return {};
      }
      uint8_t& ink = p.ink[static_cast<std::size_t>((y / scale) * 640 + x / scale)];
      bool isInk = colour == Ink;
      if (x % scale == 0 && y % scale == 0) {
        ink = isInk;
      } else if (ink != isInk) {
        why = "block at (" + std::to_string(x / scale) + ", " + std::to_string(y / scale) +
              ") is not of one colour";
        return {};
      }
    }
  }
  return p;
}

// The program's lines that start with one of the prefixes, in order.
std::vector<std::string> Lines(const std::string& out, std::vector<std::string> prefixes) {
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);)
    for (const auto& p : prefixes)
      if (line.rfind(p, 0) == 0) lines.push_back(line);
  return lines;
}

// One launcher with its window, running keyecho.
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(e2e::Bin("palmtop-window.so")))
      GTEST_SKIP() << "built without the window";
    if (!Display::Get().unavailable().empty()) GTEST_SKIP() << Display::Get().unavailable();
  }

  // Starts the launcher and waits until its window is shown and focused.
  void Start(const Args& options, const Args& programArgs = {}) {
    Args argv{e2e::Bin("palmtop")};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back(e2e::Bin("keyecho"));
    argv.insert(argv.end(), programArgs.begin(), programArgs.end());
    ASSERT_NO_FATAL_FAILURE(Launch(argv));
    ASSERT_TRUE(WaitFor([&] { return Out().find("START ") != std::string::npos; })) << Err();
  }

  // Starts the launcher with `argv` and waits until its window is shown and
  // focused.
  void Launch(const Args& argv) {
    launcher_.emplace(argv, (tmp_ / "out.txt").string(), (tmp_ / "err.txt").string());
    ASSERT_TRUE(launcher_->started());
    window_.clear();  // a test may start several launchers, one after the other
    bool shown = WaitFor([&] {
      std::istringstream ids(Xdotool({"search", "--onlyvisible", "--name", "^palmtop"}));
      ids >> window_;
      return !window_.empty() || launcher_->Ended();
    });
    ASSERT_TRUE(shown && !window_.empty()) << "no window; launcher said: " << Err();
    // Bare Xvfb has no window manager: the focus is given, not asked for.
    Xdotool({"windowfocus", "--sync", window_});
  }

  std::string Out() const { return e2e::ReadFile(tmp_ / "out.txt"); }
  std::string Err() const { return e2e::ReadFile(tmp_ / "err.txt"); }

  // Types one key and waits until the program has printed `lines` lines of
  // the kind given by the prefixes.
  std::vector<std::string> Type(const std::string& key, std::size_t lines,
                                const std::vector<std::string>& prefixes = {"KEY "}) {
    Xdotool({"key", key});
    std::vector<std::string> got;
    WaitFor([&] {
      got = Lines(Out(), prefixes);
      return got.size() >= lines;
    });
    return got;
  }

  std::optional<int> AwaitEnd() {
    WaitFor([&] { return launcher_->Ended().has_value(); });
    return launcher_->Ended();
  }

  e2e::TempDir tmp_;
  std::optional<Child> launcher_;
  std::string window_;
};

TEST_F(WindowTest, ShowsTheScreenScaledInTheLcdColoursAndEndsWithTheProgram) {
  // The same keys headless give the picture the window must show.
  e2e::RunResult headless =
      e2e::RunPalmtop({"--headless", "--keys", "F1 \"a\" shot:" + (tmp_ / "want.pbm").string(),
                       e2e::Bin("keyecho")});
  ASSERT_EQ(headless.status, 124) << headless.err;
  e2e::Picture want = e2e::ReadPicture(tmp_ / "want.pbm");
  ASSERT_FALSE(want.empty());
  ASSERT_GT(want.CountInk(0, 13, 639, 34), 0) << "keyecho wrote no key lines";

  const std::string end = (tmp_ / "end.png").string();
  ASSERT_NO_FATAL_FAILURE(Start({"--scale", "2", "--screenshot", end}, {"--status", "3"}));
  EXPECT_EQ(Xdotool({"getwindowname", window_}), "palmtop - keyecho\n");
  EXPECT_EQ(Type("F1", 1), Args({"KEY 3B00"}));
  EXPECT_EQ(Type("a", 2), Args({"KEY 3B00", "KEY 1E61"}));

  e2e::Picture shown;
  std::string why;
  WaitFor([&] {
    why.clear();
    shown = Unscale(CaptureWindow(window_, tmp_ / "window.ppm"), 2, why);
    return !shown.empty() && e2e::FirstDifference(shown, want).empty();
  });
  ASSERT_FALSE(shown.empty()) << why;
  EXPECT_EQ(e2e::FirstDifference(shown, want), "") << shown.Art(0, 0, 120, 35);

  // The window's libraries are loaded now (a headless run has none).
  EXPECT_EQ(Type("m", 1, {"LAUNCHER SDL "}), Args({"LAUNCHER SDL loaded"}));
  Type("q", 4);
  EXPECT_EQ(AwaitEnd(), 3) << Err();
  // The window writes its PNG screenshot with the same writer as headless.
  const e2e::Picture last = e2e::ReadPicture(end);
  ASSERT_FALSE(last.empty()) << Err();
  EXPECT_EQ(e2e::FirstDifference(last, want, 0, 0, 639, 34), "");
}

TEST_F(WindowTest, PcKeysGiveThePalmtopsKeyCodes) {
  struct Case {
    const char* key;  // as xdotool names it
    const char* code;
  } cases[] = {
      {"F1", "3B00"},          {"F10", "4400"},         {"shift+F1", "5400"},
      {"ctrl+F2", "5F00"},     {"alt+F10", "7100"},     {"Return", "1C0D"},
      {"Escape", "011B"},      {"Tab", "0F09"},         {"shift+Tab", "0F00"},
      {"BackSpace", "0E08"},   {"space", "3920"},       {"Up", "4800"},
      {"Down", "5000"},        {"Left", "4B00"},        {"Right", "4D00"},
      {"Home", "4700"},        {"End", "4F00"},         {"Prior", "4900"},
      {"Next", "5100"},        {"Insert", "5200"},      {"Delete", "5300"},
      {"ctrl+Left", "7300"},   {"F11", "C800"},         {"Menu", "C800"},
      {"ctrl+Delete", "D400"}, {"ctrl+Insert", "D500"}, {"shift+Insert", "D600"},
      {"b", "3062"},           {"shift+b", "3042"},     {"1", "0231"},
      {"exclam", "0221"},      {"quotedbl", "2822"},    {"asciitilde", "297E"},
      {"slash", "352F"},       {"ctrl+m", "320D"},      {"ctrl+a", "1E01"},
      {"alt+y", "1500"},       {"alt+1", "7800"},       {"alt+0", "8100"},
  };
  ASSERT_NO_FATAL_FAILURE(Start({"--scale", "1"}));
  std::size_t n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    std::vector<std::string> got = Type(c.key, ++n);
    ASSERT_EQ(got.size(), n) << "no key code arrived";
    EXPECT_EQ(got.back(), std::string("KEY ") + c.code);
  }
  Type("q", ++n);
  EXPECT_EQ(AwaitEnd(), 0) << Err();
}

TEST_F(WindowTest, EscMenuAndAltShowOnTheKeyboardPort) {
  ASSERT_NO_FATAL_FAILURE(Start({"--scale", "1"}, {"--poll"}));
  const std::vector<std::string> both = {"KEY ", "PORT "};
  // The order of a key's two lines depends on when the program looked.
  std::vector<std::string> got = Type("Escape", 2, both);
  EXPECT_EQ(Lines(Out(), {"PORT "}), Args({"PORT 01"}));
  got = Type("F11", 4, both);
  EXPECT_EQ(Lines(Out(), {"PORT "}), Args({"PORT 01", "PORT 7A"}));
  got = Type("alt", 5, both);
  EXPECT_EQ(Lines(Out(), {"PORT "}), Args({"PORT 01", "PORT 7A", "PORT 38"}));
  // Alt held while another key is typed: the port keeps showing it until it
  // is let go, then the Alt code arrives.
  Xdotool({"keydown", "alt"});
  Type("b", 6, both);
  Xdotool({"keyup", "alt"});
  got = Type("q", 8, both);
  EXPECT_EQ(Lines(Out(), {"KEY "}), Args({"KEY 011B", "KEY C800", "KEY 3000", "KEY 1071"}));
  EXPECT_EQ(Lines(Out(), {"PORT "}), Args({"PORT 01", "PORT 7A", "PORT 38", "PORT 38"}));
  EXPECT_EQ(AwaitEnd(), 0) << Err();
}

// MENU typed in one program, then a key that starts another which polls the
// port, as LOOKSEE does when the gallery's menu starts it: the new program
// sees no key held, also when MENU is still held down at its start.
TEST_F(WindowTest, AKeyTypedInOneProgramIsNotHeldIntoTheNext) {
  struct Case {
    const char* name;
    bool holdMenu;
  } cases[] = {{"typed", false}, {"still held", true}};
  ASSERT_NO_FATAL_FAILURE(Start({"--scale", "1"}, {"--child", "Z:\\keyecho", "--poll"}));
  const std::vector<std::string> kinds = {"KEY ", "START ", "CHILD "};
  std::size_t lines = 1;  // the parent's START
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Type("F11", lines += 1, kinds);
    // Pressed again and held: the parent reads that press too.
    if (c.holdMenu) {
      Xdotool({"keydown", "F11"});
      lines += 1;
    }
    ASSERT_EQ(Type("F2", lines += 2, kinds).back().rfind("START ", 0), 0u) << Out();
    if (c.holdMenu) Xdotool({"keyup", "F11"});
    Type("F1", lines += 1, kinds);
    Type("q", lines += 2, kinds);  // the child's KEY and the parent's CHILD line
  }
  Type("q", lines += 1, kinds);
  EXPECT_EQ(AwaitEnd(), 0) << Err();
  EXPECT_EQ(Lines(Out(), {"PORT "}), Args{}) << Out();
  EXPECT_EQ(Lines(Out(), {"CHILD "}), (Args{"CHILD 0", "CHILD 0"})) << Out();
}

// Window managers read one title property or the other: both must say the
// same, in plain characters.
TEST_F(WindowTest, TitleIsPlainInBothTitleProperties) {
  const std::string xprop = FindTool("xprop");
  if (xprop.empty()) GTEST_SKIP() << "xprop is not installed";
  ASSERT_NO_FATAL_FAILURE(Start({"--scale", "1"}));
  const std::string out = RunX({xprop, "-id", window_, "WM_NAME", "_NET_WM_NAME"}).out;
  EXPECT_NE(out.find("WM_NAME(STRING) = \"palmtop - keyecho\""), std::string::npos) << out;
  EXPECT_NE(out.find("_NET_WM_NAME(UTF8_STRING) = \"palmtop - keyecho\""), std::string::npos)
      << out;
  Type("q", 1);
  EXPECT_EQ(AwaitEnd(), 0) << Err();
}

// The window's width and height as the X server has them.
std::pair<int, int> Geometry(const std::string& window) {
  const std::string out = Xdotool({"getwindowgeometry", window});
  const std::size_t at = out.find("Geometry: ");
  if (at == std::string::npos) return {0, 0};
  int w = 0, h = 0;
  std::sscanf(out.c_str() + at, "Geometry: %dx%d", &w, &h);
  return {w, h};
}

// A window manager runs on the display (it names itself on the root window).
bool WindowManaged() {
  const std::string xprop = FindTool("xprop");
  if (xprop.empty()) return false;
  const std::string out = RunX({xprop, "-root", "_NET_SUPPORTING_WM_CHECK"}).out;
  return out.find("window id") != std::string::npos;
}

// The last window is gone from the display before the next one is looked
// for: the X server frees it a moment after its launcher ended.
void AwaitNoWindow() {
  WaitFor([] { return Xdotool({"search", "--onlyvisible", "--name", "^palmtop"}).empty(); });
}

// On the 1280 x 800 display with no window manager (no frame): scale 2 fits,
// 1280 x 400; a larger scale asked for is lowered to it with one line.
TEST_F(WindowTest, TheWindowFitsTheScreenAndAScaleBeyondItIsLowered) {
  struct Case {
    Args options;
    bool said;
  } cases[] = {{{}, false}, {{"--scale", "9"}, true}, {{"--scale", "1"}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options.empty() ? "default" : c.options[1]);
    ASSERT_NO_FATAL_FAILURE(Start(c.options));
    const bool one = c.options.size() == 2 && c.options[1] == "1";
    std::pair<int, int> size;
    WaitFor(
        [&] { return (size = Geometry(window_)) == std::pair(one ? 640 : 1280, one ? 200 : 400); });
    EXPECT_EQ(size, std::pair(one ? 640 : 1280, one ? 200 : 400));
    Type("q", 1);
    EXPECT_EQ(AwaitEnd(), 0) << Err();
    AwaitNoWindow();
    // The launcher's own lines (a sanitizer build adds its report).
    const std::vector<std::string> said = Lines(Err(), {"palmtop: "});
    if (c.said) {
      EXPECT_EQ(said, Args{"palmtop: --scale 9 does not fit the screen's work area (1280 x 800 "
                           "with the window's frame); the window takes scale 2"});
    } else {
      EXPECT_EQ(said, Args{});
    }
  }
}

// F12 and Ctrl+F12 are the window's: full screen on and off, a screenshot
// in the pictures folder; the program never reads them.
TEST_F(WindowTest, F12TogglesFullScreenAndCtrlF12WritesAScreenshot) {
  struct Case {
    const char* what;
    std::string userDirs;  // the pictures folder as xdg-user-dirs sets it
    std::filesystem::path folder;
  } cases[] = {
      {"xdg-user-dir PICTURES", "XDG_PICTURES_DIR=\"$HOME/My shots\"\n",
       tmp_ / "home" / "My shots"},
      {"none set: ~/Pictures", "", tmp_ / "home" / "Pictures"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const e2e::RunResult headless =
        e2e::RunPalmtop({"--headless", "--keys", "\"a\" shot:" + (tmp_ / "want.pbm").string(),
                         e2e::Bin("keyecho")});
    ASSERT_EQ(headless.status, 124) << headless.err;
    std::filesystem::remove_all(tmp_ / "home");
    std::filesystem::create_directories(tmp_ / "config");
    e2e::WriteFile(tmp_ / "config" / "user-dirs.dirs", c.userDirs);
    setenv("HOME", (tmp_ / "home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (tmp_ / "config").c_str(), 1);
    ASSERT_NO_FATAL_FAILURE(Start({"--scale", "1"}));
    Type("a", 1);
    // Full screen is the window manager's to give: the bare test display
    // has none, and the window then keeps its size.
    const bool managed = WindowManaged();
    Xdotool({"key", "F12"});
    std::pair<int, int> size;
    if (managed) {
      EXPECT_TRUE(WaitFor([&] { return (size = Geometry(window_)) == std::pair(1280, 800); }))
          << size.first << " x " << size.second;
    }
    Xdotool({"key", "F12"});
    EXPECT_TRUE(WaitFor([&] { return (size = Geometry(window_)) == std::pair(640, 200); }))
        << size.first << " x " << size.second;
    Xdotool({"key", "ctrl+F12"});
    std::filesystem::path shot;
    WaitFor([&] {
      std::error_code ec;
      for (const auto& e : std::filesystem::directory_iterator(c.folder, ec)) shot = e.path();
      return !shot.empty() && Err().find("palmtop: screenshot ") != std::string::npos;
    });
    ASSERT_FALSE(shot.empty()) << Err();
    const std::string name = shot.filename().string();
    EXPECT_EQ(name.rfind("palmtop 20", 0), 0u) << name;
    EXPECT_EQ(shot.extension(), ".png");
    EXPECT_EQ(Lines(Err(), {"palmtop: "}), Args{"palmtop: screenshot " + shot.string()});
    Type("q", 2);
    EXPECT_EQ(AwaitEnd(), 0) << Err();
    EXPECT_EQ(Lines(Out(), {"KEY "}), (Args{"KEY 1E61", "KEY 1071"})) << "F12 is not the program's";
    EXPECT_EQ(e2e::FirstDifference(e2e::ReadPicture(shot), e2e::ReadPicture(tmp_ / "want.pbm")),
              "");
    AwaitNoWindow();
  }
  unsetenv("HOME");
  unsetenv("XDG_CONFIG_HOME");
}

// The title names the program that runs now: the child the first program
// started, then the first one again; the icon is set.
TEST_F(WindowTest, TheTitleFollowsTheRunningProgramAndTheWindowHasAnIcon) {
  const std::string xprop = FindTool("xprop");
  std::filesystem::create_symlink(e2e::Bin("keyecho"), tmp_ / "CHILD.EXE");
  ASSERT_NO_FATAL_FAILURE(Start({"--scale", "1", "--drive", "C=" + tmp_.path().string()},
                                {"--child", "C:\\CHILD.EXE"}));
  EXPECT_EQ(Xdotool({"getwindowname", window_}), "palmtop - keyecho\n");
  Type("F2", 2, {"START "});
  EXPECT_TRUE(WaitFor([&] {
    return Xdotool({"getwindowname", window_}) == "palmtop - CHILD.EXE\n";
  })) << Xdotool({"getwindowname", window_});
  Type("q", 1, {"CHILD "});
  EXPECT_TRUE(WaitFor([&] {
    return Xdotool({"getwindowname", window_}) == "palmtop - keyecho\n";
  })) << Xdotool({"getwindowname", window_});
  if (!xprop.empty()) {
    const std::string icon = RunX({xprop, "-id", window_, "_NET_WM_ICON"}).out;
    EXPECT_NE(icon.find("Icon (64 x 64)"), std::string::npos) << icon.substr(0, 200);
  }
  Type("q", 2);
  EXPECT_EQ(AwaitEnd(), 0) << Err();
}

// F7 whose program is missing starts nothing, so the gallery neither
// rescans nor redraws: five icons deleted on the PC stay listed, and the
// gallery does not end with "No icons found".
TEST_F(WindowTest, F7WithoutItsProgramKeepsTheIconsDeletedOnThePc) {
  const std::filesystem::path c = tmp_ / "C";
  std::filesystem::create_directories(c / "BIN");
  std::filesystem::create_directories(c / "A");
  e2e::WriteFile(c / "BIN" / "MOSAK.CFG",
                 "[Settings]\nIconPath=C:\\A\nMAXCONS=200\nIconBrowse=C:\\BIN\\NOPE.EXE\n");
  std::filesystem::create_symlink(e2e::Bin("mosak"), c / "BIN" / "MOSAK.EXE");
  const std::filesystem::path icons = e2e::BuildDir() / "demo" / "C" / "ICONS";
  for (const char* name : {"ANCHOR.ICN", "BELL.ICN", "BOOK.ICN", "CALC.ICN", "CLOCK.ICN"})
    std::filesystem::copy_file(icons / name, c / "A" / name);
  const std::string before = (tmp_ / "before.pbm").string();
  const e2e::RunResult headless =
      e2e::RunPalmtop({"--headless", "--drive", "C=" + c.string(), "--keys", "shot:" + before,
                       "C:\\BIN\\MOSAK.EXE"});
  ASSERT_EQ(headless.status, 124) << headless.err;
  const e2e::Picture want = e2e::ReadPicture(before);
  const std::string end = (tmp_ / "end.pbm").string();
  ASSERT_NO_FATAL_FAILURE(Launch({e2e::Bin("palmtop"), "--scale", "1", "--drive", "C=" + c.string(),
                                  "--screenshot", end, "C:\\BIN\\MOSAK.EXE"}));
  // The grid is drawn before the icons go.
  e2e::Picture shown;
  std::string why;
  ASSERT_TRUE(WaitFor([&] {
    shown = Unscale(CaptureWindow(window_, tmp_ / "window.ppm"), 1, why);
    return !shown.empty() && e2e::FirstDifference(shown, want, 0, 12, 639, 187).empty();
  })) << why;
  for (const auto& e : std::filesystem::directory_iterator(c / "A"))
    std::filesystem::remove(e.path());
  Xdotool({"key", "F7"});
  Xdotool({"key", "q"});
  EXPECT_EQ(AwaitEnd(), 0) << Err();
  EXPECT_EQ(Err().find("No icons found"), std::string::npos) << Err();
  // Past the first cell, where the cursor's frame was taken off on the way out.
  EXPECT_EQ(e2e::FirstDifference(e2e::ReadPicture(end), want, 2 + 58, 12, 639, 187), "")
      << "the grid still shows the five icons";
}

// The window manager's close request, as a window manager sends it, through
// the X library loaded at run time (the tests do not link it).
bool SendClose(const std::string& display, const std::string& window) {
  void* x = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
  if (x == nullptr) return false;
  using Open = void* (*)(const char*);
  using Atom = unsigned long (*)(void*, const char*, int);
  using Send = int (*)(void*, unsigned long, int, long, void*);
  using Flush = int (*)(void*);
  using Close = int (*)(void*);
  auto open = reinterpret_cast<Open>(dlsym(x, "XOpenDisplay"));
  auto atom = reinterpret_cast<Atom>(dlsym(x, "XInternAtom"));
  auto send = reinterpret_cast<Send>(dlsym(x, "XSendEvent"));
  auto flush = reinterpret_cast<Flush>(dlsym(x, "XFlush"));
  auto closeDisplay = reinterpret_cast<Close>(dlsym(x, "XCloseDisplay"));
  bool sent = false;
  if (open && atom && send && flush && closeDisplay) {
    void* d = nullptr;
    for (int attempt = 0; attempt < 20 && d == nullptr; ++attempt) d = open(display.c_str());
    if (d != nullptr) {
      // XClientMessageEvent, laid out as the X library's ABI has it.
      struct ClientMessage {
        int type;
        unsigned long serial;
        int sendEvent;
        void* display;
        unsigned long window;
        unsigned long messageType;
        int format;
        long data[5];
      };
      union {
        ClientMessage message;
        long pad[24];
      } event{};
      constexpr int ClientMessageType = 33;
      event.message.type = ClientMessageType;
      event.message.window = std::stoul(window);
      event.message.messageType = atom(d, "WM_PROTOCOLS", 0);
      event.message.format = 32;
      event.message.data[0] = static_cast<long>(atom(d, "WM_DELETE_WINDOW", 0));
      sent = send(d, event.message.window, 0, 0, &event) != 0;
      flush(d);
      closeDisplay(d);
    }
  }
  dlclose(x);
  return sent;
}

TEST_F(WindowTest, ClosingTheWindowSwitchesThePalmtopOff) {
  ASSERT_NO_FATAL_FAILURE(Start({"--scale", "1"}));
  std::string children = e2e::ReadFile("/proc/" + std::to_string(launcher_->pid()) + "/task/" +
                                       std::to_string(launcher_->pid()) + "/children");
  pid_t program = static_cast<pid_t>(std::atol(children.c_str()));
  ASSERT_GT(program, 0);
  if (!SendClose(Display::Get().name(), window_)) GTEST_SKIP() << "libX11 cannot be loaded";
  EXPECT_EQ(AwaitEnd(), 0) << Err();
  EXPECT_EQ(Lines(Out(), {"KEY "}), Args{}) << "the program read a key";
  EXPECT_NE(kill(program, 0), 0) << "the program still runs";
}

// The session of a running program, mapped into this process, as a process
// outside the palmtop could map it.
palmtop::Session* MapProgramsSession(pid_t program) {
  const std::string environment = e2e::ReadFile("/proc/" + std::to_string(program) + "/environ");
  const std::string name = std::string(palmtop::SessionVariable) + "=";
  const std::size_t at = environment.find(name);
  if (at == std::string::npos) return nullptr;
  const int memory = std::atoi(environment.c_str() + at + name.size());
  const int fd =
      open(("/proc/" + std::to_string(program) + "/fd/" + std::to_string(memory)).c_str(),
           O_RDWR | O_CLOEXEC);
  if (fd < 0) return nullptr;
  void* map = mmap(nullptr, sizeof(palmtop::Session), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  close(fd);
  return map == MAP_FAILED ? nullptr : static_cast<palmtop::Session*>(map);
}

TEST_F(WindowTest, ClosingTheWindowWorksWhileTheLockIsKeptFromOutside) {
  ASSERT_NO_FATAL_FAILURE(Start({"--scale", "1"}));
  const std::string children =
      e2e::ReadFile("/proc/" + std::to_string(launcher_->pid()) + "/task/" +
                    std::to_string(launcher_->pid()) + "/children");
  const auto program = static_cast<pid_t>(std::atol(children.c_str()));
  ASSERT_GT(program, 0);
  palmtop::Session* session = MapProgramsSession(program);
  ASSERT_NE(session, nullptr);
  ASSERT_EQ(palmtop::LockSessionWithin(*session, 5'000'000'000), palmtop::LockResult::Taken);
  Xdotool({"key", "a"});  // costs the key, not the window
  if (!SendClose(Display::Get().name(), window_)) GTEST_SKIP() << "libX11 cannot be loaded";
  EXPECT_EQ(AwaitEnd(), 0) << Err();
  palmtop::UnlockSession(*session);
  munmap(session, sizeof(palmtop::Session));
  EXPECT_NE(kill(program, 0), 0) << "the program still runs";
}

}  // namespace
