#pragma once
// The pull-down menu: a bar of titles shown over the top of the screen while
// the user works in it, its pull-downs, and the state machine that turns the
// keyboard (and the held keys on the controller's port) into command codes.

#include <array>
#include <cstdint>
#include <string_view>

namespace looksee {

constexpr int MaxMenus = 8;
constexpr int MaxItems = 10;
constexpr int MaxTitles = 10;

// Pending result while the menu is active and nothing is chosen.
constexpr uint16_t MenuActive = 255;
// Commands from keys pressed with the bar closed: KeyCommandBase + scan code.
constexpr uint16_t KeyCommandBase = 256;

using DropItemTable = std::array<std::array<std::string_view, MaxItems>, MaxMenus>;

// The menu's constant data: the titles ("&" marks a letter; each title is
// followed by at least one space) and, for menu m (from 1), its items in
// DropItemTexts[m - 1] up to the first empty one. Copied; grey flags cleared.
void MenuSetContents(std::string_view barTitleText, const DropItemTable& items);

// Waits for the next command: menu * 16 + item, or 256 + the scan code of a
// key pressed with the bar closed. Never 0 or 255.
uint16_t MenuGetCommand(int menus);
// One step of the state machine: a code, 0 (nothing), or 255 (menu active).
uint16_t MenuPoll(int menus);
// 1 disables the item (drawn grey, not choosable); 0 enables it.
void MenuSetGrey(int menu, int item, int16_t flag);
int16_t MenuGrey(int menu, int item);

int MenuBarOpen();
void MenuBarClose();
void MenuMarkTitle(int menu);
int MenuDropOpen(int menu);
void MenuDropClose();
void MenuMarkItem(int item);

// The state machine's variables, for tests and the application's asserts.
struct MenuStateVars {
  uint16_t pending = 0;
  uint8_t current = 0;  // menu number
  uint8_t barOpen = 0;
  uint8_t dropOpen = 0;
  uint8_t dropCount = 0;
  uint8_t item = 0;
};
extern MenuStateVars MenuState;
// Closes whatever is open and puts the state machine back to closed.
void MenuReset();

}  // namespace looksee
