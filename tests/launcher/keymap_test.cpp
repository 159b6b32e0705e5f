// The window's PC keys as the palmtop's key codes, and the clipboard's text
// between code page 437 and UTF-8.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "launcher/desktop_text.h"
#include "palmtop/session.h"

#ifdef PALMTOP_KEYMAP
#include "launcher/keymap.h"
#endif

namespace {

#ifdef PALMTOP_KEYMAP

using palmtop::MapKey;
using palmtop::WindowKey;

// The scancode stays 0, so these tests hold MapKey to what it can tell from the symbol and the
// modifiers.
SDL_Keysym Key(SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
  SDL_Keysym k{};
  k.sym = sym;
  k.mod = mod;
  return k;
}

// The high byte is the scan code and the low byte the character: C-m (0x320D) and Enter (0x1C0D)
// share 0x0D and differ in the key. Caps Lock acts on letters, not digits, and Shift cancels it: a
// gives 0x41 with either and 0x61 with both. Shift also cancels Num Lock, so keypad 8 becomes Up,
// 0x4800.
TEST(KeyMap, PcKeysGiveThePalmtopsKeyCodes) {
  struct Case {
    const char* name;
    SDL_Keycode sym;
    Uint16 mod;
    uint16_t code;
  } cases[] = {
      {"F1", SDLK_F1, KMOD_NONE, 0x3B00},
      {"S-F10", SDLK_F10, KMOD_LSHIFT, 0x5D00},
      {"C-F1", SDLK_F1, KMOD_LCTRL, 0x5E00},
      {"A-F10", SDLK_F10, KMOD_LALT, 0x7100},
      {"Enter", SDLK_RETURN, KMOD_NONE, 0x1C0D},
      {"keypad Enter", SDLK_KP_ENTER, KMOD_NONE, 0x1C0D},
      {"C-Enter", SDLK_RETURN, KMOD_RCTRL, 0x1C0A},
      {"S-Tab", SDLK_TAB, KMOD_LSHIFT, 0x0F00},
      {"A-Tab", SDLK_TAB, KMOD_LALT, 0xA500},
      {"C-Backspace", SDLK_BACKSPACE, KMOD_LCTRL, 0x0E7F},
      {"Up", SDLK_UP, KMOD_NONE, 0x4800},
      {"C-Left", SDLK_LEFT, KMOD_LCTRL, 0x7300},
      {"A-PgDn", SDLK_PAGEDOWN, KMOD_LALT, 0xA100},
      {"S-Ins is PASTE", SDLK_INSERT, KMOD_LSHIFT, 0xD600},
      {"C-Ins is COPY", SDLK_INSERT, KMOD_LCTRL, 0xD500},
      {"C-Del is CUT", SDLK_DELETE, KMOD_LCTRL, 0xD400},
      {"a", SDLK_a, KMOD_NONE, 0x1E61},
      {"S-a", SDLK_a, KMOD_LSHIFT, 0x1E41},
      {"Caps a", SDLK_a, KMOD_CAPS, 0x1E41},
      {"Caps S-a", SDLK_a, KMOD_CAPS | KMOD_LSHIFT, 0x1E61},
      {"Caps 1 stays 1", SDLK_1, KMOD_CAPS, 0x0231},
      {"S-1", SDLK_1, KMOD_LSHIFT, 0x0221},
      {"S-'", SDLK_QUOTE, KMOD_LSHIFT, 0x2822},
      {"S-`", SDLK_BACKQUOTE, KMOD_LSHIFT, 0x297E},
      {"C-m", SDLK_m, KMOD_LCTRL, 0x320D},
      {"C-[", SDLK_LEFTBRACKET, KMOD_LCTRL, 0x1A1B},
      {"C-6", SDLK_6, KMOD_LCTRL, 0x071E},
      {"A-y", SDLK_y, KMOD_LALT, 0x1500},
      {"A-1", SDLK_1, KMOD_LALT, 0x7800},
      {"A-0", SDLK_0, KMOD_LALT, 0x8100},
      {"A-=", SDLK_EQUALS, KMOD_LALT, 0x8300},
      {"A-Space", SDLK_SPACE, KMOD_LALT, 0x3920},
      {"keypad 7 Num", SDLK_KP_7, KMOD_NUM, 0x4737},
      {"keypad . Num", SDLK_KP_PERIOD, KMOD_NUM, 0x532E},
      {"keypad 7", SDLK_KP_7, KMOD_NONE, 0x4700},
      {"keypad 5", SDLK_KP_5, KMOD_NONE, 0x4C00},
      {"S-keypad 8 Num", SDLK_KP_8, KMOD_NUM | KMOD_LSHIFT, 0x4800},
      {"keypad /", SDLK_KP_DIVIDE, KMOD_NONE, 0x352F},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<WindowKey> key = MapKey(Key(c.sym, c.mod));
    // Ends the whole test at the first row without a key, because the checks below read through
    // the optional.
    ASSERT_TRUE(key);
    EXPECT_EQ(key->code, c.code);
    EXPECT_EQ(key->port, 0);
    EXPECT_FALSE(key->portOnly);
  }
}

// WindowKey lists code, port value and portOnly. Alt by itself has no key code, so it carries 0
// and is marked portOnly, while Esc has both values.
TEST(KeyMap, PortKeysShowTheirMakeCode) {
  EXPECT_EQ(MapKey(Key(SDLK_F11)), (WindowKey{0xC800, 0x7A, false}));
  EXPECT_EQ(MapKey(Key(SDLK_APPLICATION)), (WindowKey{0xC800, 0x7A, false}));
  EXPECT_EQ(MapKey(Key(SDLK_ESCAPE)), (WindowKey{0x011B, 0x01, false}));
  EXPECT_EQ(MapKey(Key(SDLK_LALT, KMOD_LALT)), (WindowKey{0, 0x38, true}));
  EXPECT_EQ(MapKey(Key(SDLK_RALT)), (WindowKey{0, 0x38, true}));
}

TEST(KeyMap, KeysThePalmtopLacksGiveNothing) {
  for (SDL_Keycode sym : std::initializer_list<SDL_Keycode>{
           SDLK_F12, SDLK_LSHIFT, SDLK_RCTRL, SDLK_CAPSLOCK, SDLK_PRINTSCREEN, 0xE9}) {
    SCOPED_TRACE(sym);
    EXPECT_FALSE(MapKey(Key(sym)));
  }
  EXPECT_FALSE(MapKey(Key(SDLK_1, KMOD_LCTRL)));  // Ctrl+1 has no BIOS code
}

#endif

// Spells text as byte values, since a hex escape in a literal would swallow a hex digit after it,
// such as the b in \x82b.
std::string Palmtop(std::initializer_list<uint8_t> bytes) {
  return {bytes.begin(), bytes.end()};
}

// CR LF and a lone CR each become one line feed, and the 0 byte ends the text, so c is dropped.
TEST(DesktopText, PalmtopTextBecomesUtf8WithLineFeeds) {
  const std::vector<uint8_t> text = {'a', 0x82, '\r', '\n', 0xDB, '\r', 'b', 0, 'c'};
  EXPECT_EQ(palmtop::ToDesktop(text), "a\xC3\xA9\n\xE2\x96\x88\nb");
}

// A question mark replaces a whole character, not a byte: E2 82 AC gives one and the cut-off C3
// the other.
TEST(DesktopText, DesktopTextBecomesCodePage437WithCrLf) {
  EXPECT_EQ(palmtop::ToPalmtop("a\xC3\xA9\nb\r\nc\rd"),
            Palmtop({'a', 0x82, '\r', '\n', 'b', '\r', '\n', 'c', '\r', '\n', 'd'}));
  // Missing from code page 437, and malformed UTF-8.
  EXPECT_EQ(palmtop::ToPalmtop("\xE2\x82\xAC\xC3"), "??");
}

TEST(DesktopText, LongTextIsCutNeverInsideALineEnd) {
  // One byte of room is left, but the line feed needs two as CR LF, so neither half is kept.
  std::string desktop(palmtop::ClipboardCapacity - 1, 'x');
  desktop += "\nmore";
  // The variable hides the namespace's name, yet palmtop:: still works because lookup before ::
  // ignores variables.
  const std::string palmtop = palmtop::ToPalmtop(desktop);
  EXPECT_EQ(palmtop, std::string(palmtop::ClipboardCapacity - 1, 'x'));
}

}  // namespace
