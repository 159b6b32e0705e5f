#pragma once
// The menu engine: a horizontal bar whose items open pull-downs, or a
// pull-down on its own, nested to any depth, driven by the keyboard. Menus
// are static records that the application declares; the engine opens a
// window for a menu while it runs it and answers the value of the chosen
// item, or -1 when the user backs out with Esc.
// Item labels mark their hotkeys as kit/graphics/hotkey.h describes.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <variant>

#include "kit/graphics/hotkey.h"
#include "kit/windows/windows.h"

// Menu flags.
constexpr uint16_t MenuHorizontal = 0x0001;  // items side by side: a bar
constexpr uint16_t MenuStretch = 0x0002;     // reaches the right (bar) or bottom edge
constexpr uint16_t MenuSideSwitch = 0x0004;  // Left and Right move to the neighbouring pull-down

// Item flags: the action in bits 0-2, the kind in bits 3-5.
constexpr uint16_t ItemActionMask = 0x0007;
constexpr uint16_t ItemReturn = 0;
constexpr uint16_t ItemSubmenu = 1;
constexpr uint16_t ItemCall = 2;
constexpr uint16_t ItemKindMask = 0x0038;
constexpr uint16_t ItemText = 0x00;
constexpr uint16_t ItemSeparator = 0x08;
constexpr uint16_t ItemImage = 0x10;
constexpr uint16_t ItemGreyed = 0x40;
constexpr uint16_t ItemSkip = 0x80;  // the highlight cannot rest on it; hotkeys ignore it

// Results besides item values.
constexpr int16_t MenuLeft = -1;    // left with Esc
constexpr int16_t MenuGoesOn = -2;  // the menu keeps running

struct Menu;
// An ItemCall function: takes the menu and answers the result.
using MenuCallProc = int16_t (*)(Menu& menu);

// A result code, a pull-down, or a function, by the item's action. An item
// whose value does not hold what its action needs does nothing.
using MenuValue = std::variant<uint16_t, Menu*, MenuCallProc>;

struct MenuItem {
  // Text item: the label, '&' before the hotkey character. Separators and
  // image items have none.
  const char* text = nullptr;
  uint16_t flags = 0;
  MenuValue value = uint16_t{0};
  // Image item: the image in the service's layout (width and height from
  // its header).
  std::span<const uint8_t> image = {};
};

// Invariants of a definition: 1 <= visible <= count <= items.size(), and at
// least one item without ItemSkip. `current` and `first` are kept between
// runs.
struct Menu {
  Window* window = nullptr;  // open only while the menu runs, or held open by a caller
  uint16_t flags = 0;
  int16_t current = 0;
  int16_t first = 0;
  int16_t visible = 0;
  int16_t count = 0;
  std::span<const MenuItem> items = {};
};

// A menu over the whole item table, showing all of it, its counts taken
// from the table itself.
template <std::size_t N>
constexpr Menu MenuOfAll(uint16_t flags, const MenuItem (&items)[N]) {
  static_assert(N > 0 && N <= 0x7FFF, "a menu holds 1 to 32767 items");
  constexpr auto count = static_cast<int16_t>(N);
  return Menu{nullptr, flags, 0, 0, count, count, items};
}

// The scroll marks of long pull-downs: 8 x 8 images, white arrows on black.
extern const std::array<uint8_t, 16> MoreAboveImage;
extern const std::array<uint8_t, 16> MoreBelowImage;

// Runs the menu with its window's top left at (x, y), moved to fit the
// screen. Answers the chosen item's value, or -1 (Esc). A menu whose window
// is already open is neither reopened nor closed. One drawing bracket spans
// the whole run.
int16_t MenuRun(Menu& menu, int16_t x, int16_t y);

// The engine's steps, exposed for the tests.
struct MenuSize {
  int16_t w = 0;
  int16_t h = 0;
};
struct MenuRect {
  int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
MenuSize MenuItemSize(const Menu& menu, int16_t i);
void MenuOpenWindow(Menu& menu, int16_t x, int16_t y);
MenuRect MenuItemRect(const Menu& menu, int16_t i);
void MenuDrawItem(const Menu& menu, int16_t i, bool selected);
void MenuDrawAll(const Menu& menu);
int16_t MenuChoose(Menu& menu);
uint16_t BarArrowKey(uint16_t key);
// One key: answers -2 while the menu goes on; sets `redrawAll` when the view
// scrolled.
int16_t MenuKey(Menu& menu, uint16_t key, bool& redrawAll);
