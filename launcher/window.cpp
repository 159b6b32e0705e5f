// The window front-end: the palmtop's screen on the desktop, integer-scaled,
// the PC keyboard mapped to the palmtop's key codes, and the desktop's
// clipboard as the palmtop's clipboard for text.
#include <SDL.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>

#include "desktop/window_icon.h"
#include "launcher/desktop_text.h"
#include "launcher/front_end.h"
#include "launcher/keymap.h"
#include "launcher/launcher.h"
#include "launcher/screenshot.h"
#include "palmtop/graphics.h"
#include "palmtop/keyboard.h"

extern char** environ;

namespace palmtop {

namespace {

// LCD-like colours, ARGB.
constexpr uint32_t InkColour = 0xFF303810;
constexpr uint32_t GlassColour = 0xFFA0A8A0;

// While a program draws, the watcher hands on the screen's changes at most
// this often: a burst of drawing calls becomes one picture.
constexpr auto WatchSpacing = std::chrono::milliseconds(4);

// A lock kept from the window costs a key, never the window: closing it
// must still work.
constexpr int64_t WindowLockNanoseconds = 100'000'000;

// ---- The window -------------------------------------------------------------

// Standard error goes to /dev/null while the object lives.
class QuietStandardError {
 public:
  QuietStandardError() : saved_(dup(STDERR_FILENO)) {
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) close(null);
  }
  ~QuietStandardError() {
    if (saved_ < 0) return;
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  int saved_;
};

struct SdlDelete {
  void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
  void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
  void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
};

std::string ProgramName(const std::string& program) {
  std::size_t cut = program.find_last_of("\\/:");
  return cut == std::string::npos ? program : program.substr(cut + 1);
}

// The window's frame as the window manager draws it around the window.
struct Frame {
  int top = 0, left = 0, bottom = 0, right = 0;
};

// The largest integer scale at which the screen and its frame fit the work
// area of the window's display (the desktop less its panels); 0 when the
// display does not say.
int FittingScale(SDL_Window* window, const Frame& frame, SDL_Rect& usable) {
  const int display = SDL_GetWindowDisplayIndex(window);
  if (SDL_GetDisplayUsableBounds(display < 0 ? 0 : display, &usable) != 0) return 0;
  const int scale = std::min((usable.w - frame.left - frame.right) / ScreenWidth,
                             (usable.h - frame.top - frame.bottom) / ScreenHeight);
  return scale < 1 ? 1 : scale;
}

// The frame is known once the window manager has framed the shown window;
// without a window manager there is none.
constexpr Uint32 FrameWaitMilliseconds = 100;
Frame WaitForFrame(SDL_Window* window) {
  Frame f;
  const Uint32 start = SDL_GetTicks();
  do {
    SDL_PumpEvents();
    if (SDL_GetWindowBordersSize(window, &f.top, &f.left, &f.bottom, &f.right) == 0 &&
        f.top + f.left + f.bottom + f.right > 0)
      return f;
    SDL_Delay(5);
  } while (SDL_GetTicks() - start < FrameWaitMilliseconds);
  return {};
}

// The window's own keys, which no palmtop key code has: DOSBox's Alt+Enter
// and Ctrl+F5 are the palmtop's Alt+Enter (1C00h) and Ctrl+F5 (6200h).
constexpr SDL_Keycode WindowKeySym = SDLK_F12;
bool IsFullScreenKey(const SDL_Keysym& k) {
  return k.sym == WindowKeySym && (k.mod & (KMOD_CTRL | KMOD_ALT | KMOD_SHIFT)) == 0;
}
bool IsScreenshotKey(const SDL_Keysym& k) {
  return k.sym == WindowKeySym && (k.mod & KMOD_CTRL) != 0 && (k.mod & KMOD_ALT) == 0;
}

// A small file read whole ("/proc/..."); empty when it cannot be read.
std::string ReadSmall(const std::string& path) {
  std::array<char, 512> buffer{};
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  const ssize_t n = read(fd, buffer.data(), buffer.size());
  close(fd);
  return n > 0 ? std::string(buffer.data(), static_cast<std::size_t>(n)) : std::string();
}

// The program that runs now: the innermost of the programs each started
// and waits for, named by its argument 0 (its DOS path).
constexpr int ProgramDepthLimit = 16;
std::string InnermostProgram(pid_t pid) {
  std::string name;
  for (int depth = 0; depth < ProgramDepthLimit && pid > 0; ++depth) {
    const std::string id = std::to_string(pid);
    const std::string line = ReadSmall("/proc/" + id + "/cmdline");
    if (line.empty()) break;
    name = line.substr(0, line.find('\0'));
    const std::string children = ReadSmall("/proc/" + id + "/task/" + id + "/children");
    pid = static_cast<pid_t>(std::atoi(children.c_str()));
  }
  return name;
}

// Where screenshots go: `xdg-user-dir PICTURES`, else ~/Pictures (the tool
// answers the home folder itself when no pictures folder is set).
std::string PicturesFolder() {
  const char* home = std::getenv("HOME");
  const std::string fallback =
      home != nullptr && home[0] == '/' ? std::string(home) + "/Pictures" : "";
  std::array<int, 2> pipeEnds{};
  if (pipe2(pipeEnds.data(), O_CLOEXEC) != 0) return fallback;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::array<char*, 3> argv{const_cast<char*>("xdg-user-dir"), const_cast<char*>("PICTURES"),
                            nullptr};
  pid_t pid = -1;
  const bool started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  close(pipeEnds[1]);
  std::string answer;
  std::array<char, 256> chunk{};
  for (ssize_t n; started && (n = read(pipeEnds[0], chunk.data(), chunk.size())) > 0;)
    answer.append(chunk.data(), static_cast<std::size_t>(n));
  close(pipeEnds[0]);
  int status = 0;
  if (started) waitpid(pid, &status, 0);
  while (!answer.empty() && (answer.back() == '\n' || answer.back() == '/')) answer.pop_back();
  if (!started || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || answer.empty() ||
      answer[0] != '/' || (home != nullptr && answer == home))
    return fallback;
  return answer;
}

// A dated name in the pictures folder that no file has yet.
std::string ScreenshotFile(std::string& error) {
  const std::string folder = PicturesFolder();
  if (folder.empty()) {
    error = "no pictures folder for the screenshot: HOME is not set";
    return {};
  }
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  std::array<char, 32> stamp{};
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::strftime(stamp.data(), stamp.size(), "%Y-%m-%d %H-%M-%S", &local);
  std::string file = folder + "/palmtop " + stamp.data() + ".png";
  for (int n = 2; std::filesystem::exists(file, ec); ++n)
    file = folder + "/palmtop " + stamp.data() + " (" + std::to_string(n) + ").png";
  return file;
}

struct SurfaceDelete {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};

// The window's icon: the application's icon of the desktop's menus.
void SetIcon(SDL_Window* window) {
  const std::span<const uint8_t> pixels = desktop::WindowIconRgba();
  constexpr int size = desktop::WindowIconSize;
  if (pixels.size() != static_cast<std::size_t>(size * size * 4)) return;
  std::unique_ptr<SDL_Surface, SurfaceDelete> icon(SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<uint8_t*>(pixels.data()), size, size, 32, size * 4, SDL_PIXELFORMAT_RGBA32));
  if (!icon) return;
  SDL_SetWindowIcon(window, icon.get());
}

// A thread asleep on the screen's serial that wakes the window's event wait
// with an event of its own when the serial moves; one such event at a time.
class ScreenWatcher {
 public:
  ScreenWatcher(uint32_t& serial, Uint32 event)
      : serial_(serial), event_(event), thread_([this] { Watch(); }) {}
  ~ScreenWatcher() {
    stop_ = true;
    AnnounceChange(serial_);
    thread_.join();
  }
  ScreenWatcher(const ScreenWatcher&) = delete;
  ScreenWatcher& operator=(const ScreenWatcher&) = delete;

  // The window took the event: a later change sends another. Called before
  // the window reads the serial, so no change is missed.
  void Taken() { pending_ = false; }

 private:
  void Watch() {
    uint32_t seen = SerialValue(serial_);
    while (!stop_) {
      const uint32_t now = SerialValue(serial_);
      if (now == seen) {
        SleepWhileUnchanged(serial_, seen, -1);
        continue;
      }
      seen = now;
      if (!pending_.exchange(true)) {
        SDL_Event e{};
        e.type = event_;
        SDL_PushEvent(&e);
      }
      std::this_thread::sleep_for(WatchSpacing);
    }
  }

  uint32_t& serial_;
  const Uint32 event_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> pending_{false};
  std::thread thread_;
};

class Front {
 public:
  Front(Session& session, Program& program) : session_(session), program_(program) {}

  bool Open(const LaunchOptions& options, std::string& error) {
    title_ = Title(options.program);
    window_.reset(SDL_CreateWindow(title_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   ScreenWidth, ScreenHeight,
                                   SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN));
    if (window_) {
      SetIcon(window_.get());
      Place(options.scale);
      renderer_.reset(SDL_CreateRenderer(window_.get(), -1, 0));
    }
    if (renderer_) {
      SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
      texture_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_ARGB8888,
                                       SDL_TEXTUREACCESS_STREAMING, ScreenWidth, ScreenHeight));
    }
    if (!texture_) {
      error = SDL_GetError();
      return false;
    }
    SDL_SetTextureScaleMode(texture_.get(), SDL_ScaleModeNearest);
    SDL_SetWindowMinimumSize(window_.get(), ScreenWidth, ScreenHeight);
    SDL_RenderSetLogicalSize(renderer_.get(), ScreenWidth, ScreenHeight);
    SDL_RenderSetIntegerScale(renderer_.get(), SDL_TRUE);
    SDL_StopTextInput();  // keys are mapped from key events; no input method
    {
      SessionLock lock(session_, WindowLockNanoseconds);
      clipboardSeen_ = SerialValue(session_.clipboard.serial);
    }
    return true;
  }

  // Runs until the program ends or the window is closed. Sleeps until an
  // event comes: a key, the window's own, or the watcher's word that the
  // screen's serial moved (a drawing call, a clipboard write, the program's
  // end).
  int Run(const LaunchOptions& options) {
    Uint32 wake = SDL_RegisterEvents(1);
    if (wake == static_cast<Uint32>(-1)) wake = SDL_USEREVENT;
    ScreenWatcher watcher(session_.screenSerial, wake);
    bool draw = true;
    uint32_t shown = SerialValue(session_.screenSerial);
    for (;;) {
      if (program_.ended) {
        Finish(options);
        return program_.status;
      }
      SDL_Event e;
      if (SDL_WaitEvent(&e)) {
        do {
          if (e.type == wake) {
            watcher.Taken();
          } else if (!Handle(e, draw)) {
            // Switched off: the program and all it started end with it.
            EndProgramGroup(program_);
            Finish(options);
            return 0;
          }
        } while (SDL_PollEvent(&e));
      }
      // The serial is read before the screen, so a drawing call that lands
      // while it is copied is shown on the next turn.
      const uint32_t serial = SerialValue(session_.screenSerial);
      if (draw || serial != shown) {
        shown = serial;
        draw = false;
        Present();
        FollowProgram();
      }
      ExportClipboard();
    }
  }

 private:
  bool Handle(const SDL_Event& e, bool& draw) {
    switch (e.type) {
      case SDL_QUIT:
        return false;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) return false;
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) Held(0);
        draw = true;  // exposed, resized: the renderer has to present again
        break;
      case SDL_RENDER_TARGETS_RESET:
      case SDL_RENDER_DEVICE_RESET:
        draw = true;
        break;
      case SDL_KEYDOWN:
        Press(e.key);
        break;
      case SDL_KEYUP:
        Release(e.key);
        break;
      default:
        break;
    }
    return true;
  }

  void Press(const SDL_KeyboardEvent& e) {
    if (IsFullScreenKey(e.keysym) || IsScreenshotKey(e.keysym)) {
      if (e.repeat != 0) return;
      if (IsScreenshotKey(e.keysym)) {
        TakeScreenshot();
      } else {
        fullScreen_ = !fullScreen_;
        SDL_SetWindowFullscreen(window_.get(), fullScreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
      }
      return;
    }
    std::optional<WindowKey> key = MapKey(e.keysym);
    if (!key) return;
    // Keys held on the port do not repeat: a menu must not open and close.
    if (e.repeat && key->port != 0) return;
    if (key->code == PasteCode) ImportClipboard();
    SessionLock lock(session_, WindowLockNanoseconds);
    if (!lock.held()) return;
    // A new key ends what the port showed, as the scripted keys do, unless
    // that key is still held down (Alt held while a letter is typed).
    Keyboard& kb = session_.keyboard;
    if (kb.windowHeld == 0 || kb.windowHeld != kb.portCode) ReleasePort(session_);
    if (key->portOnly) {
      PostPortOnly(session_, key->port);
    } else {
      PostKey(session_, key->code, key->port);
    }
    if (key->port != 0) session_.keyboard.windowHeld = key->port;
  }

  void Release(const SDL_KeyboardEvent& e) {
    std::optional<WindowKey> key = MapKey(e.keysym);
    if (key && key->port != 0) Held(key->port);
  }

  // The port key `make` is no longer held (0: none is).
  void Held(uint8_t make) {
    SessionLock lock(session_, WindowLockNanoseconds);
    if (!lock.held()) return;
    Keyboard& kb = session_.keyboard;
    if (make == 0 || kb.windowHeld == make) {
      kb.windowHeld = 0;
      NotifyChange(session_);
    }
  }

  void Present() {
    Framebuffer picture = ComposeScreen(session_.screen);
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_.get(), nullptr, &pixels, &pitch) != 0) return;
    for (int y = 0; y < ScreenHeight; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + y * pitch);
      for (int x = 0; x < ScreenWidth; ++x)
        row[x] = PixelAt(picture, x, y) ? InkColour : GlassColour;
    }
    SDL_UnlockTexture(texture_.get());
    SDL_SetRenderDrawColor(renderer_.get(), (GlassColour >> 16) & 0xFF, (GlassColour >> 8) & 0xFF,
                           GlassColour & 0xFF, 0xFF);
    SDL_RenderClear(renderer_.get());
    SDL_RenderCopy(renderer_.get(), texture_.get(), nullptr, nullptr);
    SDL_RenderPresent(renderer_.get());
  }

  // A program wrote the clipboard: the desktop gets the text.
  void ExportClipboard() {
    if (SerialValue(session_.clipboard.serial) == clipboardSeen_) return;
    std::string text;
    {
      SessionLock lock(session_, WindowLockNanoseconds);
      if (!lock.held()) return;
      Clipboard& c = session_.clipboard;
      if (SerialValue(c.serial) == clipboardSeen_ || c.open) return;
      clipboardSeen_ = SerialValue(c.serial);
      if (!c.hasText) return;
      text = ToDesktop(std::span(c.text).first(std::min<std::size_t>(c.size, c.text.size())));
    }
    SDL_SetClipboardText(text.c_str());
  }

  // Before PASTE reaches the program, the desktop's text becomes the
  // palmtop's. A clipboard a program holds open is left alone.
  void ImportClipboard() {
    ExportClipboard();  // the palmtop's newest text first, so it is not lost
    if (SDL_HasClipboardText() != SDL_TRUE) return;
    char* desktop = SDL_GetClipboardText();
    if (desktop == nullptr) return;
    std::string text = ToPalmtop(desktop);
    SDL_free(desktop);
    SessionLock lock(session_, WindowLockNanoseconds);
    if (!lock.held()) return;
    Clipboard& c = session_.clipboard;
    if (c.open) return;
    std::copy(text.begin(), text.end(), c.text.begin());
    c.size = static_cast<uint32_t>(text.size());
    c.hasText = true;
    AnnounceChange(c.serial);
    clipboardSeen_ = SerialValue(c.serial);
  }

  // Plain ASCII: some window managers read the title as Latin-1.
  static std::string Title(const std::string& program) {
    return "palmtop - " + ProgramName(program);
  }

  // The title follows the program that runs now (LOOKSEE started by the
  // gallery, the editor), looked at whenever the screen changed.
  void FollowProgram() {
    const std::string program = InnermostProgram(program_.pid);
    if (program.empty()) return;
    std::string title = Title(program);
    if (title == title_) return;
    title_ = std::move(title);
    SDL_SetWindowTitle(window_.get(), title_.c_str());
  }

  // The window's size: the largest scale whose window and frame fit the
  // work area, or the one asked for when it fits; said when it does not.
  void Place(int asked) {
    SDL_Rect usable{};
    int fit = FittingScale(window_.get(), {}, usable);
    SDL_SetWindowSize(window_.get(), ScreenWidth * Scale(asked, fit),
                      ScreenHeight * Scale(asked, fit));
    SDL_SetWindowPosition(window_.get(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    SDL_ShowWindow(window_.get());
    const Frame frame = WaitForFrame(window_.get());
    fit = FittingScale(window_.get(), frame, usable);
    const int scale = Scale(asked, fit);
    if (asked > scale)
      std::fprintf(stderr,
                   "palmtop: --scale %d does not fit the screen's work area (%d x %d with the "
                   "window's frame); the window takes scale %d\n",
                   asked, usable.w, usable.h, scale);
    int w = 0, h = 0;
    SDL_GetWindowSize(window_.get(), &w, &h);
    if (w == ScreenWidth * scale && h == ScreenHeight * scale) return;
    SDL_SetWindowSize(window_.get(), ScreenWidth * scale, ScreenHeight * scale);
    SDL_SetWindowPosition(window_.get(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
  }
  static int Scale(int asked, int fit) {
    if (fit == 0) return asked > 0 ? asked : 1;
    return asked > 0 ? std::min(asked, fit) : fit;
  }

  void TakeScreenshot() {
    std::string error;
    const std::string file = ScreenshotFile(error);
    if (!file.empty() && WriteScreenshot(file, ComposeScreen(session_.screen), error)) {
      std::fprintf(stderr, "palmtop: screenshot %s\n", file.c_str());
    } else {
      std::fprintf(stderr, "palmtop: %s\n", error.c_str());
    }
  }

  void Finish(const LaunchOptions& options) {
    if (options.screenshot.empty()) return;
    std::string error;
    if (!WriteScreenshot(options.screenshot, ComposeScreen(session_.screen), error))
      std::fprintf(stderr, "palmtop: %s\n", error.c_str());
  }

  Session& session_;
  Program& program_;
  std::unique_ptr<SDL_Window, SdlDelete> window_;
  std::unique_ptr<SDL_Renderer, SdlDelete> renderer_;
  std::unique_ptr<SDL_Texture, SdlDelete> texture_;
  uint32_t clipboardSeen_ = 0;
  std::string title_;
  bool fullScreen_ = false;
};

// The display, opened once. SDL and the X library write their own warnings
// on standard error while they try; the launcher says it in one line.
bool OpenDisplay(std::span<char> reason) {
  std::string error;
  // The launcher's own signal handlers end the programs with it.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  // A 640 x 200 one-bit screen needs no GPU: the software renderer puts
  // it on the window directly, without a GL driver and its threads.
  // (SDL_RENDER_DRIVER in the environment still chooses another.)
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  QuietStandardError quiet;
  // A busy X server may drop a connection it has just accepted, and SDL
  // then falls back to a driver without a display: a few tries tell that
  // from a display that is not there.
  for (int attempt = 0; attempt < 5; ++attempt) {
    if (attempt > 0) SDL_Delay(static_cast<Uint32>(10 << attempt));
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
      error = SDL_GetError();
      continue;
    }
    const char* name = SDL_GetCurrentVideoDriver();
    std::string_view driver = name == nullptr ? "" : name;
    if (driver != "offscreen" && driver != "dummy") return true;
    error.clear();  // SDL fell back from the display's driver: it says nothing of why
    SDL_Quit();
  }
  if (!reason.empty()) {
    const std::size_t n = std::min(error.size(), reason.size() - 1);
    std::copy_n(error.begin(), n, reason.begin());
    reason[n] = '\0';
  }
  return false;
}

int RunWindowFront(Session& session, Program& program, const LaunchOptions& options) {
  // SDL 2.26 wakes its own event wait with an event sent to the window over
  // a second X connection; one may still be on its way when the program
  // ends, and destroying the window then draws a BadWindow error that the X
  // library's default handler turns into exit(1). The launcher ends right
  // after this, so the window is left for the X server to free.
  static Front* front = nullptr;
  front = new Front(session, program);
  std::string error;
  if (front->Open(options, error)) return front->Run(options);
  std::fprintf(stderr, "palmtop: cannot open the window: %s\n", error.c_str());
  delete front;
  front = nullptr;
  SDL_Quit();
  EndProgramGroup(program);
  return StatusLauncherError;
}

constexpr WindowModule Module{OpenDisplay, RunWindowFront};

}  // namespace

}  // namespace palmtop

extern "C" __attribute__((visibility("default"))) const palmtop::WindowModule*
palmtop_window_module() {
  return &palmtop::Module;
}
