#pragma once
// The PC keyboard of the window as the palmtop's keys: SDL key events to
// palmtop key codes. Uses SDL's key types only, not the library.

#include <SDL_keyboard.h>

#include <cstdint>
#include <optional>

#include "launcher/keycodes.h"

namespace palmtop {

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
