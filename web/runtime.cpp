// The web page's module: every program of the palmtop and the batch tools in
// one module, which the page instantiates once per program start, and the
// calls by which the page acts as the launcher of the instance it runs.

#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "browser/commands.h"
#include "cli/icn2png.h"
#include "cli/ico2icn.h"
#include "gallery/gallery.h"
#include "launcher/desktop_text.h"
#include "launcher/keymap.h"
#include "launcher/keyscript.h"
#include "palmtop/dos.h"
#include "palmtop/graphics.h"
#include "palmtop/keyboard.h"
#include "palmtop/session.h"

// The editor's and the saver's headers each name their own keys alike, so
// their entry points are declared here rather than both included.
int EditorMain(int argc, char** argv);
int SaverMain(int argc, char** argv);

namespace {

using palmtop::Session;

constexpr int StatusLauncherError = 125;

// The launcher's part: resolves the program's DOS path and runs it in the
// session, as the native launcher does.
int LauncherMain(int argc, char** argv) {
  Session* s = palmtop::AttachSession();
  if (s == nullptr || argc < 2) return StatusLauncherError;
  const std::string program = argv[1];
  const bool dosPath =
      program.size() >= 2 && program[1] == ':' && palmtop::dos::DriveIndex(program[0]) >= 0 &&
      !palmtop::dos::DriveDirectory(s->drives, palmtop::dos::DriveIndex(program[0])).empty();
  const std::optional<std::string> host =
      dosPath
          ? palmtop::dos::ResolveProgram(s->drives, palmtop::dos::ProgramDrive(program), program)
          : std::nullopt;
  if (!host) {
    std::fprintf(stderr, "palmtop: program not found: %s\n", program.c_str());
    return StatusLauncherError;
  }
  std::vector<std::string> args(argv + 1, argv + argc);
  palmtop::KeysForNewProgram(*s);
  const int status = palmtop::dos::RunProgram(*host, args);
  if (status < 0) {
    std::fprintf(stderr, "palmtop: cannot start %s\n", program.c_str());
    return StatusLauncherError;
  }
  return status;
}

int LookseeMain(int argc, char** argv) {
  looksee::BrowserMain(argc, argv);
}

struct ModuleProgram {
  std::string_view name;
  int (*main)(int, char**);
};

constexpr ModuleProgram Programs[] = {
    {"PALMTOP", LauncherMain},     {"MOSAK", GalleryMain},  {"LOOKSEE", LookseeMain},
    {"ICNEDIT", EditorMain},       {"ICNSAVER", SaverMain}, {"ICO2ICN", cli::Ico2IcnMain},
    {"ICN2PNG", cli::Icn2PngMain},
};

const ModuleProgram* chosen = nullptr;

// KeyboardEvent.code to the SDL key the window's key map takes: printable
// keys by the character they type unshifted, the rest by name.
struct DomKey {
  std::string_view code;
  SDL_Keycode sym;
};
// clang-format off
constexpr DomKey DomKeys[] = {
  {"Enter", SDLK_RETURN}, {"NumpadEnter", SDLK_KP_ENTER}, {"Escape", SDLK_ESCAPE},
  {"Backspace", SDLK_BACKSPACE}, {"Tab", SDLK_TAB}, {"Space", SDLK_SPACE},
  {"Insert", SDLK_INSERT}, {"Delete", SDLK_DELETE}, {"Home", SDLK_HOME}, {"End", SDLK_END},
  {"PageUp", SDLK_PAGEUP}, {"PageDown", SDLK_PAGEDOWN}, {"ArrowUp", SDLK_UP},
  {"ArrowDown", SDLK_DOWN}, {"ArrowLeft", SDLK_LEFT}, {"ArrowRight", SDLK_RIGHT},
  {"F1", SDLK_F1}, {"F2", SDLK_F2}, {"F3", SDLK_F3}, {"F4", SDLK_F4}, {"F5", SDLK_F5},
  {"F6", SDLK_F6}, {"F7", SDLK_F7}, {"F8", SDLK_F8}, {"F9", SDLK_F9}, {"F10", SDLK_F10},
  {"F11", SDLK_F11}, {"ContextMenu", SDLK_APPLICATION}, {"AltLeft", SDLK_LALT},
  {"AltRight", SDLK_RALT}, {"NumpadDivide", SDLK_KP_DIVIDE},
  {"NumpadMultiply", SDLK_KP_MULTIPLY}, {"NumpadSubtract", SDLK_KP_MINUS},
  {"NumpadAdd", SDLK_KP_PLUS}, {"NumpadDecimal", SDLK_KP_PERIOD}, {"Numpad0", SDLK_KP_0},
  {"Numpad1", SDLK_KP_1}, {"Numpad2", SDLK_KP_2}, {"Numpad3", SDLK_KP_3}, {"Numpad4", SDLK_KP_4},
  {"Numpad5", SDLK_KP_5}, {"Numpad6", SDLK_KP_6}, {"Numpad7", SDLK_KP_7}, {"Numpad8", SDLK_KP_8},
  {"Numpad9", SDLK_KP_9}, {"Backquote", '`'}, {"Minus", '-'}, {"Equal", '='},
  {"BracketLeft", '['}, {"BracketRight", ']'}, {"Backslash", '\\'}, {"Semicolon", ';'},
  {"Quote", '\''}, {"Comma", ','}, {"Period", '.'}, {"Slash", '/'},
};
// clang-format on

std::optional<SDL_Keycode> SdlKeyOf(std::string_view code) {
  for (const DomKey& k : DomKeys)
    if (k.code == code) return k.sym;
  if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z')
    return static_cast<SDL_Keycode>(code[3] - 'A' + 'a');
  if (code.size() == 6 && code.substr(0, 5) == "Digit" && code[5] >= '0' && code[5] <= '9')
    return static_cast<SDL_Keycode>(code[5]);
  return std::nullopt;
}

std::vector<palmtop::ScriptToken> tokens;
std::string scriptError;
std::string buffer;
std::vector<uint8_t> pbm;

}  // namespace

int main(int argc, char** argv) {
  if (chosen == nullptr) return StatusLauncherError;
  // exit, not return: a main that was suspended returns to nobody.
  std::exit(chosen->main(argc, argv));
}

extern "C" {

// Which program this instance's main runs; false for a name the module lacks.
EMSCRIPTEN_KEEPALIVE int web_choose(const char* name) {
  for (const ModuleProgram& p : Programs)
    if (p.name == name) chosen = &p;
  return chosen != nullptr && chosen->name == name;
}

// The launcher's settings for a fresh session.
EMSCRIPTEN_KEEPALIVE void web_configure(int scripted, int hasClock, double clock) {
  Session* s = palmtop::AttachSession();
  if (s == nullptr) return;
  s->driver.scripted = static_cast<uint8_t>(scripted != 0);
  s->driver.lastWait = palmtop::MonotonicNanoseconds();
  if (hasClock != 0) {
    s->clockBase = static_cast<int64_t>(clock);
    s->clockFixed = 1;
    s->clockStart = palmtop::MonotonicNanoseconds() / 1000000000;
  }
}

EMSCRIPTEN_KEEPALIVE int web_map_drive(int letter, const char* directory) {
  Session* s = palmtop::AttachSession();
  return s != nullptr && palmtop::dos::MapDrive(s->drives, static_cast<char>(letter), directory);
}

// The key script: its token count, or -1 (web_script_error says why).
EMSCRIPTEN_KEEPALIVE int web_parse_script(const char* text) {
  palmtop::KeyScript script = palmtop::ParseKeyScript(text);
  scriptError = script.error;
  tokens = std::move(script.tokens);
  return scriptError.empty() ? static_cast<int>(tokens.size()) : -1;
}
EMSCRIPTEN_KEEPALIVE const char* web_script_error() {
  return scriptError.c_str();
}
// A token as kind << 24 | port << 16 | code.
EMSCRIPTEN_KEEPALIVE uint32_t web_token(int i) {
  const palmtop::ScriptToken& t = tokens.at(static_cast<std::size_t>(i));
  return static_cast<uint32_t>(t.kind) << 24 | static_cast<uint32_t>(t.portCode) << 16 | t.code;
}
EMSCRIPTEN_KEEPALIVE const char* web_token_name(int i) {
  return tokens.at(static_cast<std::size_t>(i)).shotName.c_str();
}

// 1 while a program waits for a scripted key (2 for a check).
EMSCRIPTEN_KEEPALIVE int web_script_wait() {
  Session* s = palmtop::AttachSession();
  if (s == nullptr || s->driver.request == s->driver.answer) return 0;
  return s->driver.waiting == palmtop::WaitKind::Check ? 2 : 1;
}

// Hands the waiting program a scripted key: whether it got it.
EMSCRIPTEN_KEEPALIVE int web_deliver(int code, int port, int portOnly) {
  Session* s = palmtop::AttachSession();
  if (s == nullptr) return 0;
  return palmtop::DeliverScriptedKey(*s, static_cast<uint16_t>(code), static_cast<uint8_t>(port),
                                     portOnly != 0);
}

// Ends the program's wait for a scripted key (after one was delivered, or
// with none when the script is out).
EMSCRIPTEN_KEEPALIVE void web_answer() {
  Session* s = palmtop::AttachSession();
  if (s == nullptr) return;
  s->driver.answer = s->driver.request;
  palmtop::NotifyChange(*s);
}

// The script ran out: keys come from the page's keyboard from now on.
EMSCRIPTEN_KEEPALIVE void web_unscript() {
  Session* s = palmtop::AttachSession();
  if (s == nullptr) return;
  s->driver.scripted = 0;
  s->driver.exhausted = 1;
  web_answer();
}

// A key typed in the page (not scripted).
EMSCRIPTEN_KEEPALIVE void web_post_key(int code, int port, int portOnly) {
  Session* s = palmtop::AttachSession();
  if (s == nullptr) return;
  palmtop::ReleasePort(*s);
  if (portOnly != 0) {
    palmtop::PostPortOnly(*s, static_cast<uint8_t>(port));
  } else {
    palmtop::PostKey(*s, static_cast<uint16_t>(code), static_cast<uint8_t>(port));
  }
}

// The window's key map for a key of the page's keyboard, named by its
// KeyboardEvent.code, and the modifiers held (bits: shift, ctrl, alt, num
// lock, caps lock): -1 for no key, else portOnly << 24 | port << 16 | code.
EMSCRIPTEN_KEEPALIVE int web_map_key(const char* domCode, int modifiers) {
  const std::optional<SDL_Keycode> sym = SdlKeyOf(domCode);
  if (!sym) return -1;
  SDL_Keysym key{};
  key.sym = *sym;
  constexpr std::array<uint16_t, 5> Mods = {KMOD_LSHIFT, KMOD_LCTRL, KMOD_LALT, KMOD_NUM,
                                            KMOD_CAPS};
  for (std::size_t i = 0; i < Mods.size(); ++i)
    if ((modifiers >> i & 1) != 0) key.mod = static_cast<uint16_t>(key.mod | Mods[i]);
  const std::optional<palmtop::WindowKey> mapped = palmtop::MapKey(key);
  if (!mapped) return -1;
  return (mapped->portOnly ? 1 << 24 : 0) | mapped->port << 16 | mapped->code;
}

EMSCRIPTEN_KEEPALIVE uint32_t web_screen_serial() {
  Session* s = palmtop::AttachSession();
  return s == nullptr ? 0 : palmtop::SerialValue(s->screenSerial);
}

// The screen as the user sees it, as a binary PBM: the bytes of a native
// screenshot. web_screen_pbm_size() bytes.
EMSCRIPTEN_KEEPALIVE const uint8_t* web_screen_pbm() {
  Session* s = palmtop::AttachSession();
  char header[32];
  const int n = std::snprintf(header, sizeof header, "P4\n%d %d\n", palmtop::ScreenWidth,
                              palmtop::ScreenHeight);
  pbm.assign(header, header + n);
  const palmtop::Framebuffer picture =
      s == nullptr ? palmtop::Framebuffer{} : palmtop::ComposeScreen(s->screen);
  pbm.insert(pbm.end(), picture.begin(), picture.end());
  return pbm.data();
}
EMSCRIPTEN_KEEPALIVE uint32_t web_screen_pbm_size() {
  return static_cast<uint32_t>(pbm.size());
}

// The clipboard: its serial, its text for the page (UTF-8), and the page's
// text put in (false while a program holds it open).
EMSCRIPTEN_KEEPALIVE uint32_t web_clipboard_serial() {
  Session* s = palmtop::AttachSession();
  return s == nullptr ? 0 : palmtop::SerialValue(s->clipboard.serial);
}
EMSCRIPTEN_KEEPALIVE const char* web_clipboard_text() {
  Session* s = palmtop::AttachSession();
  buffer.clear();
  if (s == nullptr || s->clipboard.open || !s->clipboard.hasText) return nullptr;
  const palmtop::Clipboard& c = s->clipboard;
  buffer =
      palmtop::ToDesktop(std::span(c.text).first(std::min<std::size_t>(c.size, c.text.size())));
  return buffer.c_str();
}
EMSCRIPTEN_KEEPALIVE int web_set_clipboard(const char* text) {
  Session* s = palmtop::AttachSession();
  if (s == nullptr || s->clipboard.open) return 0;
  const std::string palm = palmtop::ToPalmtop(text);
  palmtop::Clipboard& c = s->clipboard;
  std::copy(palm.begin(), palm.end(), c.text.begin());
  c.size = static_cast<uint32_t>(palm.size());
  c.hasText = 1;
  palmtop::AnnounceChange(c.serial);
  return 1;
}

}  // extern "C"
