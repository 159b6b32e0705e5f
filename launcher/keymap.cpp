#include "launcher/keymap.h"

#include <array>
#include <string_view>

#include "launcher/keyscript.h"

namespace palmtop {

namespace {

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
  {SDLK_UP, UpCode, 0x8D00, 0x9800},         {SDLK_DOWN, DownCode, 0x9100, 0xA000},
  {SDLK_LEFT, LeftCode, 0x7300, 0x9B00},     {SDLK_RIGHT, RightCode, 0x7400, 0x9D00},
  {SDLK_HOME, HomeCode, 0x7700, 0x9700},     {SDLK_END, EndCode, 0x7500, 0x9F00},
  {SDLK_PAGEUP, PageUpCode, 0x8400, 0x9900}, {SDLK_PAGEDOWN, PageDownCode, 0x7600, 0xA100},
  {SDLK_INSERT, InsCode, CopyCode, 0xA200},  {SDLK_DELETE, DelCode, CutCode, 0xA300},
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
    if (c == ' ') return SpaceCode;
    if (c == '0') return AltDigit0Code;
    if (c >= '1' && c <= '9') return Scan(static_cast<uint8_t>(AltDigit1Scan + c - '1'));
    if (c == '-') return 0x8200;
    if (c == '=') return 0x8300;
    return Scan(scan);
  }
  if (ctrl) {
    if (c >= 'a' && c <= 'z') return Scan(scan, static_cast<uint8_t>(c - 'a' + 1));
    switch (c) {
      case ' ':
        return SpaceCode;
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

}  // namespace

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
  if (sym == SDLK_ESCAPE) return key(EscCode, EscPort);
  if (sym >= SDLK_F1 && sym <= SDLK_F10) {
    auto n = static_cast<uint8_t>(sym - SDLK_F1);
    uint8_t first = alt ? AltF1Scan : ctrl ? CtrlF1Scan : shift ? ShiftF1Scan : F1Scan;
    return key(Scan(static_cast<uint8_t>(first + n)));
  }
  switch (sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return key(alt ? 0x1C00 : ctrl ? 0x1C0A : EnterCode);
    case SDLK_TAB:
      return key(alt ? 0xA500 : ctrl ? 0x9400 : shift ? ShiftTabCode : TabCode);
    case SDLK_BACKSPACE:
      return key(alt ? 0x0E00 : ctrl ? 0x0E7F : BackspaceCode);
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

}  // namespace palmtop
