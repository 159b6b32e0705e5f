#pragma once
// The PC keyboard of the window as the palmtop's keys: SDL key events to
// palmtop key codes. Uses SDL's key types only, not the library.

#include <SDL_keyboard.h>

#include <cstdint>
#include <optional>

namespace palmtop {

// Make codes the keyboard port shows while the key is held.
constexpr uint8_t EscPort = 0x01;
constexpr uint8_t AltPort = 0x38;
constexpr uint8_t MenuPort = 0x7A;

constexpr uint16_t MenuCode = 0xC800;
constexpr uint16_t CutCode = 0xD400;
constexpr uint16_t CopyCode = 0xD500;
constexpr uint16_t PasteCode = 0xD600;

struct WindowKey {
  uint16_t code = 0;
  uint8_t port = 0;       // make code shown on the port while held, 0 for none
  bool portOnly = false;  // Alt: no key code at all
  bool operator==(const WindowKey&) const = default;
};

// The palmtop key of a PC key pressed in the window; nothing for keys the
// palmtop has no code for (Shift, Ctrl, F12...). Characters follow the US
// layout: the key's unshifted character with the US keyboard's Shift.
std::optional<WindowKey> MapKey(const SDL_Keysym& key);

}  // namespace palmtop
