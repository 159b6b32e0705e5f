#pragma once
// Framed windows drawn over the screen, optionally with a half-tone drop
// shadow, a title bar and the screen beneath saved. The kit keeps no list of
// windows and never redraws one: windows must be closed in the reverse order
// of opening for their saved backgrounds to restore the screen.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

// Style bits.
constexpr uint16_t WinFrameMask = 0x000F;  // frame thickness, 0 to 15 pixels
constexpr uint16_t WinShadow = 0x0010;
constexpr uint16_t WinSmallTitle = 0x0020;  // Font8x8 instead of Font10x11
constexpr uint16_t WinSaveUnder = 0x0040;

// The styles the system uses.
constexpr uint16_t WinStylePlain = 0x0051;     // 81: frame 1, shadow, save-under
constexpr uint16_t WinStyleDialog = 0x0052;    // 82: frame 2, shadow, save-under
constexpr uint16_t WinStyleLocation = 0x006D;  // 109: frame 13, small title, save-under

// The shadow's offset from the window.
constexpr int16_t ShadowDx = 6;
constexpr int16_t ShadowDy = 4;

// The half-tone that WindowOpen leaves as the fill pattern; the menus grey
// their items with it.
constexpr std::array<uint8_t, 8> HalfTone = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};

// Owned by the caller from WindowOpen until WindowClose. Corners inclusive.
struct Window {
  // The saved background (a KitAlloc block in the service's image layout),
  // empty without WinSaveUnder. Owned by the window.
  std::span<uint8_t> saveBuf;
  uint16_t style = 0;
  uint16_t font = 0;  // the title's font; the menus write their items in it
  int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  int16_t clientX = 0, clientY = 0;
  int16_t clientWidth = 0, clientHeight = 0;
};

// Draws the window and answers it, or nullptr when no record can be had.
// No room for the background ends the program ("Out of memory", status 1).
// Leaves the half-tone fill pattern, colour 1 and rule 0 in force (rule 3
// and the window font after a title). `title` may be nullptr.
Window* WindowOpen(uint16_t style, int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                   const char* title);
// Puts the background back (with WinSaveUnder) and releases the window;
// nullptr is ignored. The drawing state is not touched.
void WindowClose(Window* window);
// The text at (clientX + dx, clientY + dy) in the current font, rule and colour.
void WindowText(const Window* window, int16_t dx, int16_t dy, std::string_view text);
