// The window front-end: the palmtop's screen on the desktop, integer-scaled,
// the PC keyboard mapped to the palmtop's key codes, and the desktop's
// clipboard as the palmtop's clipboard for text.
#include <SDL.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "palmtop/graphics.h"
#include "palmtop/keyboard.h"
#include "palmtop/launcher.h"
#include "palmtop/screenshot.h"

namespace palmtop {

namespace {

// LCD-like colours, ARGB.
constexpr uint32_t InkColour = 0xFF303810;
constexpr uint32_t GlassColour = 0xFFA0A8A0;

// The screen is looked at between slices of waiting for events. While it
// changes, or keys come, a drawing call reaches the window within half a
// frame; a second after the last change the slices grow to a frame, which
// halves the cost of an idle window and still shows the first new drawing
// within about one frame.
constexpr int ActiveSliceMilliseconds = 8;
constexpr int IdleSliceMilliseconds = 16;
constexpr Uint32 IdleAfterMilliseconds = 1000;

// Make codes the keyboard port shows while the key is held.
constexpr uint8_t EscPort = 0x01;
constexpr uint8_t AltPort = 0x38;
constexpr uint8_t MenuPort = 0x7A;

constexpr uint16_t MenuCode = 0xC800;
constexpr uint16_t CutCode = 0xD400;
constexpr uint16_t CopyCode = 0xD500;
constexpr uint16_t PasteCode = 0xD600;

// ---- Keys -----------------------------------------------------------------

struct WindowKey {
  uint16_t code = 0;
  uint8_t port = 0;       // make code shown on the port while held, 0 for none
  bool portOnly = false;  // Alt: no key code at all
};

// The character a key of the US keyboard types with Shift.
char Shifted(char c) {
  constexpr std::string_view plain = "`1234567890-=[]\\;',./";
  constexpr std::string_view shifted = "~!@#$%^&*()_+{}|:\"<>?";
  if (c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
  std::size_t i = plain.find(c);
  return i == std::string_view::npos ? c : shifted[i];
}

uint16_t Scan(uint8_t scan, uint8_t ascii = 0) {
  return static_cast<uint16_t>(scan << 8 | ascii);
}

// Keys whose code depends on Alt and Ctrl as a PC's BIOS gives them:
// plain, Ctrl, Alt.
struct Navigation {
  SDL_Keycode sym;
  uint16_t plain, ctrl, alt;
};
// clang-format off
constexpr std::array<Navigation, 10> NavigationKeys = {{
  {SDLK_UP, 0x4800, 0x8D00, 0x9800},     {SDLK_DOWN, 0x5000, 0x9100, 0xA000},
  {SDLK_LEFT, 0x4B00, 0x7300, 0x9B00},   {SDLK_RIGHT, 0x4D00, 0x7400, 0x9D00},
  {SDLK_HOME, 0x4700, 0x7700, 0x9700},   {SDLK_END, 0x4F00, 0x7500, 0x9F00},
  {SDLK_PAGEUP, 0x4900, 0x8400, 0x9900}, {SDLK_PAGEDOWN, 0x5100, 0x7600, 0xA100},
  {SDLK_INSERT, 0x5200, CopyCode, 0xA200}, {SDLK_DELETE, 0x5300, CutCode, 0xA300},
}};

// The keypad: scan code, and the key it is without Num Lock.
struct Keypad {
  SDL_Keycode sym;
  char ascii;
  SDL_Keycode without;
};
constexpr std::array<Keypad, 11> KeypadKeys = {{
  {SDLK_KP_7, '7', SDLK_HOME}, {SDLK_KP_8, '8', SDLK_UP},     {SDLK_KP_9, '9', SDLK_PAGEUP},
  {SDLK_KP_4, '4', SDLK_LEFT}, {SDLK_KP_5, '5', 0},           {SDLK_KP_6, '6', SDLK_RIGHT},
  {SDLK_KP_1, '1', SDLK_END},  {SDLK_KP_2, '2', SDLK_DOWN},   {SDLK_KP_3, '3', SDLK_PAGEDOWN},
  {SDLK_KP_0, '0', SDLK_INSERT}, {SDLK_KP_PERIOD, '.', SDLK_DELETE},
}};
// clang-format on

constexpr uint8_t KeypadScan(char ascii) {
  switch (ascii) {
    case '7':
      return 0x47;
    case '8':
      return 0x48;
    case '9':
      return 0x49;
    case '4':
      return 0x4B;
    case '5':
      return 0x4C;
    case '6':
      return 0x4D;
    case '1':
      return 0x4F;
    case '2':
      return 0x50;
    case '3':
      return 0x51;
    case '0':
      return 0x52;
    default:
      return 0x53;
  }
}

std::optional<uint16_t> NavigationCode(SDL_Keycode sym, bool shift, bool ctrl, bool alt) {
  for (const Navigation& n : NavigationKeys) {
    if (n.sym != sym) continue;
    if (sym == SDLK_INSERT && shift && !ctrl && !alt) return PasteCode;
    return alt ? n.alt : ctrl ? n.ctrl : n.plain;
  }
  return {};
}

// A printable key of the US keyboard, by the character it types unshifted.
std::optional<uint16_t> CharacterCode(char c, bool shift, bool caps, bool ctrl, bool alt) {
  std::optional<uint16_t> typed = TypedKey(c);
  if (!typed) return {};
  auto scan = static_cast<uint8_t>(*typed >> 8);
  if (alt) {
    if (c == ' ') return 0x3920;
    if (c == '0') return 0x8100;
    if (c >= '1' && c <= '9') return Scan(static_cast<uint8_t>(0x78 + c - '1'));
    if (c == '-') return 0x8200;
    if (c == '=') return 0x8300;
    return Scan(scan);
  }
  if (ctrl) {
    if (c >= 'a' && c <= 'z') return Scan(scan, static_cast<uint8_t>(c - 'a' + 1));
    switch (c) {
      case ' ':
        return 0x3920;
      case '[':
        return 0x1A1B;
      case '\\':
        return 0x2B1C;
      case ']':
        return 0x1B1D;
      case '-':
        return 0x0C1F;
      case '2':
        return 0x0300;
      case '6':
        return 0x071E;
      default:
        return {};
    }
  }
  bool upper = shift != (caps && c >= 'a' && c <= 'z');
  return TypedKey(upper ? Shifted(c) : c);
}

// The palmtop key of a PC key pressed in the window; nothing for keys the
// palmtop has no code for (Shift, Ctrl, F12...). Characters follow the US
// layout: the key's unshifted character with the US keyboard's Shift.
std::optional<WindowKey> MapKey(const SDL_Keysym& k) {
  const SDL_Keycode sym = k.sym;
  const bool shift = (k.mod & KMOD_SHIFT) != 0;
  const bool ctrl = (k.mod & KMOD_CTRL) != 0;
  const bool alt = (k.mod & KMOD_ALT) != 0;
  const bool caps = (k.mod & KMOD_CAPS) != 0;
  const bool num = (k.mod & KMOD_NUM) != 0;
  auto key = [](uint16_t code, uint8_t port = 0) { return WindowKey{code, port, false}; };

  if (sym == SDLK_LALT || sym == SDLK_RALT) return WindowKey{0, AltPort, true};
  if (sym == SDLK_F11 || sym == SDLK_APPLICATION || sym == SDLK_MENU)
    return key(MenuCode, MenuPort);
  if (sym == SDLK_ESCAPE) return key(0x011B, EscPort);
  if (sym >= SDLK_F1 && sym <= SDLK_F10) {
    auto n = static_cast<uint8_t>(sym - SDLK_F1);
    uint8_t first = alt ? 0x68 : ctrl ? 0x5E : shift ? 0x54 : 0x3B;
    return key(Scan(static_cast<uint8_t>(first + n)));
  }
  switch (sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return key(alt ? 0x1C00 : ctrl ? 0x1C0A : 0x1C0D);
    case SDLK_TAB:
      return key(alt ? 0xA500 : ctrl ? 0x9400 : shift ? 0x0F00 : 0x0F09);
    case SDLK_BACKSPACE:
      return key(alt ? 0x0E00 : ctrl ? 0x0E7F : 0x0E08);
    case SDLK_KP_DIVIDE:
      return key(0x352F);
    case SDLK_KP_MULTIPLY:
      return key(0x372A);
    case SDLK_KP_MINUS:
      return key(0x4A2D);
    case SDLK_KP_PLUS:
      return key(0x4E2B);
    default:
      break;
  }
  for (const Keypad& p : KeypadKeys) {
    if (p.sym != sym) continue;
    if (num && !shift) return key(Scan(KeypadScan(p.ascii), static_cast<uint8_t>(p.ascii)));
    if (p.without == 0) return key(0x4C00);
    auto code = NavigationCode(p.without, false, ctrl, alt);
    return code ? std::optional<WindowKey>(key(*code)) : std::nullopt;
  }
  if (auto code = NavigationCode(sym, shift, ctrl, alt)) return key(*code);
  // SDL names a printable key by the character it types unshifted.
  if (sym >= 0x20 && sym <= 0x7E) {
    if (auto code = CharacterCode(static_cast<char>(sym), shift, caps, ctrl, alt))
      return key(*code);
  }
  return {};
}

// ---- Clipboard --------------------------------------------------------------
// The palmtop's text is code page 437 with CR LF line ends, as its fonts draw
// it; the desktop's is UTF-8 with LF.

// clang-format off
constexpr std::array<uint16_t, 128> Cp437High = {
  0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
  0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
  0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
  0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
  0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
  0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
  0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
  0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
  0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
  0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
  0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
  0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
  0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
  0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
  0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
  0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};
// clang-format on

void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | cp >> 6);
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | cp >> 12);
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Palmtop bytes to desktop text. A 0 byte ends the text (the desktop's
// clipboard holds C strings).
std::string ToDesktop(const uint8_t* text, std::size_t size) {
  std::string out;
  for (std::size_t i = 0; i < size; ++i) {
    uint8_t c = text[i];
    if (c == 0) break;
    if (c == '\r') {
      out += '\n';
      if (i + 1 < size && text[i + 1] == '\n') ++i;
    } else {
      AppendUtf8(out, c < 0x80 ? c : Cp437High[c - 0x80]);
    }
  }
  return out;
}

// The next code point of UTF-8 text; malformed bytes read as U+FFFD.
uint32_t NextCodePoint(std::string_view s, std::size_t& i) {
  auto byte = [&](std::size_t at) { return static_cast<uint8_t>(s[at]); };
  uint8_t b = byte(i++);
  if (b < 0x80) return b;
  int more = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
  if (more < 0 || b >= 0xF8) return 0xFFFD;
  uint32_t cp = b & (0x3F >> more);
  for (int n = 0; n < more; ++n) {
    if (i >= s.size() || (byte(i) & 0xC0) != 0x80) return 0xFFFD;
    cp = cp << 6 | (byte(i++) & 0x3F);
  }
  return cp;
}

// Desktop text to palmtop bytes, cut to the clipboard's capacity; characters
// code page 437 lacks become '?'.
std::string ToPalmtop(std::string_view desktop) {
  std::string out;
  auto put = [&](char c) {
    if (out.size() < ClipboardCapacity) out += c;
  };
  for (std::size_t i = 0; i < desktop.size() && out.size() < ClipboardCapacity;) {
    uint32_t cp = NextCodePoint(desktop, i);
    if (cp == '\r') {
      if (i < desktop.size() && desktop[i] == '\n') ++i;
      cp = '\n';
    }
    if (cp == '\n') {
      if (out.size() + 2 > ClipboardCapacity) break;  // never half a line end
      put('\r');
      put('\n');
    } else if (cp < 0x80) {
      put(static_cast<char>(cp));
    } else {
      char c = '?';
      for (std::size_t n = 0; n < Cp437High.size(); ++n)
        if (Cp437High[n] == cp) c = static_cast<char>(0x80 + n);
      put(c);
    }
  }
  return out;
}

// ---- The window -------------------------------------------------------------

struct SdlDelete {
  void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
  void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
  void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
};

std::string ProgramName(const std::string& program) {
  std::size_t cut = program.find_last_of("\\/:");
  return cut == std::string::npos ? program : program.substr(cut + 1);
}

// The largest integer scale at which the screen fits the display.
int FittingScale() {
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
  int scale = std::min(usable.w / ScreenWidth, usable.h / ScreenHeight);
  return scale < 1 ? 1 : scale;
}

class Front {
 public:
  Front(Session& session, Program& program) : session_(session), program_(program) {}

  bool Open(const LaunchOptions& options, std::string& error) {
    int scale = options.scale > 0 ? options.scale : FittingScale();
    std::string title = "palmtop \xE2\x80\x94 " + ProgramName(options.program);
    window_.reset(SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   ScreenWidth * scale, ScreenHeight * scale,
                                   SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN));
    if (window_) renderer_.reset(SDL_CreateRenderer(window_.get(), -1, 0));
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
      SessionLock lock(session_);
      clipboardSeen_ = session_.clipboard.serial;
    }
    return true;
  }

  // Runs until the program ends or the window is closed.
  int Run(const LaunchOptions& options) {
    std::atomic_ref<uint32_t> screenSerial(session_.screenSerial);
    bool draw = true;
    uint32_t shown = 0;
    Uint32 lastChange = SDL_GetTicks();
    for (;;) {
      if (program_.ended) {
        Finish(options);
        return program_.status;
      }
      bool idle = SDL_GetTicks() - lastChange > IdleAfterMilliseconds;
      SDL_Event e;
      if (SDL_WaitEventTimeout(&e, idle ? IdleSliceMilliseconds : ActiveSliceMilliseconds)) {
        lastChange = SDL_GetTicks();
        do {
          if (!Handle(e, draw)) {
            // Switched off: the program and all it started end with it.
            EndProgramGroup(program_);
            Finish(options);
            return 0;
          }
        } while (SDL_PollEvent(&e));
      }
      // The serial is read before the screen, so a drawing call that lands
      // while it is copied is shown on the next turn.
      uint32_t serial = screenSerial.load();
      if (draw || serial != shown) {
        if (serial != shown) lastChange = SDL_GetTicks();
        shown = serial;
        draw = false;
        Present();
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
    std::optional<WindowKey> key = MapKey(e.keysym);
    if (!key) return;
    // Keys held on the port do not repeat: a menu must not open and close.
    if (e.repeat && key->port != 0) return;
    if (key->code == PasteCode) ImportClipboard();
    SessionLock lock(session_);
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
    SessionLock lock(session_);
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
    if (std::atomic_ref<uint32_t>(session_.clipboard.serial).load() == clipboardSeen_) return;
    std::string text;
    {
      SessionLock lock(session_);
      const Clipboard& c = session_.clipboard;
      if (c.serial == clipboardSeen_ || c.open) return;
      clipboardSeen_ = c.serial;
      if (!c.hasText) return;
      text = ToDesktop(c.text.data(), std::min<std::size_t>(c.size, c.text.size()));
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
    SessionLock lock(session_);
    Clipboard& c = session_.clipboard;
    if (c.open) return;
    std::copy(text.begin(), text.end(), c.text.begin());
    c.size = static_cast<uint32_t>(text.size());
    c.hasText = true;
    clipboardSeen_ = ++c.serial;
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
};

}  // namespace

bool WindowAvailable() {
  static const bool available = [] {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((x11 == nullptr || *x11 == '\0') && (wayland == nullptr || *wayland == '\0')) return false;
    // The launcher's own signal handlers end the programs with it.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // A 640 x 200 one-bit screen needs no GPU: the software renderer puts
    // it on the window directly, without a GL driver and its threads.
    // (SDL_RENDER_DRIVER in the environment still chooses another.)
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // A busy X server may drop a connection it has just accepted, and SDL
    // then falls back to a driver without a display: a few tries tell that
    // from a display that is not there.
    for (int attempt = 0; attempt < 5; ++attempt) {
      if (attempt > 0) SDL_Delay(static_cast<Uint32>(10 << attempt));
      if (SDL_Init(SDL_INIT_VIDEO) != 0) continue;
      const char* name = SDL_GetCurrentVideoDriver();
      std::string_view driver = name == nullptr ? "" : name;
      if (driver != "offscreen" && driver != "dummy") return true;
      SDL_Quit();
    }
    std::fprintf(stderr, "palmtop: no window, the display cannot be opened; running headless\n");
    return false;
  }();
  return available;
}

int RunWindow(Session& session, Program& program, const LaunchOptions& options) {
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

}  // namespace palmtop

#if defined(__has_feature)
#if __has_feature(address_sanitizer) && !defined(__SANITIZE_ADDRESS__)
#define __SANITIZE_ADDRESS__ 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
// The desktop's libraries keep a few allocations until exit (the session
// bus connection, a window title property); they are theirs, not ours.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\n"
         "leak:libX11.so\n";
}
#endif
