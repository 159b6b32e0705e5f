#include "browser/screen/menu.h"

#include <algorithm>
#include <string>

#include "browser/screen/draw.h"
#include "browser/screen/windows.h"
#include "platform/keyboard.h"

namespace looksee {

MenuStateVars MenuState;

namespace {

constexpr uint8_t PortMenuKey = 0x7A;
constexpr uint8_t PortAlt = 0x38;
constexpr uint8_t PortEsc = 0x01;

constexpr uint8_t ScanEnter = 0x1C;
constexpr uint8_t ScanDown = 0x50;
constexpr uint8_t ScanUp = 0x48;
constexpr uint8_t ScanLeft = 0x4B;
constexpr uint8_t ScanRight = 0x4D;

constexpr std::size_t MaxBarText = 81;
constexpr std::size_t MaxShownText = 80;

// The menu's constant data, as the application set it.
std::string BarTitleText;
std::array<std::array<std::string, MaxItems>, MaxMenus> DropItemTexts;
std::array<std::array<int16_t, MaxItems>, MaxMenus> DropGreyFlags{};

// Drawing data, filled when the bar and a pull-down are drawn.
std::string ShownTitles;
std::array<char, MaxTitles> TitleLetters{};
std::array<int16_t, MaxTitles> TitleUnderlineX{};
int TitleCount = 0;
std::array<char, MaxItems> ItemLetters{};
int16_t DropLeft = 0;
int16_t DropRight = 0;

char Upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}
int16_t At(int value) {
  return static_cast<int16_t>(value);
}

uint8_t Port() {
  return platform::PortRead(platform::KeyboardDataPort);
}
void WaitRelease(uint8_t code) {
  while (Port() == code) {
  }
}

int ItemCount(int menu) {
  if (menu < 1 || menu > MaxMenus) return 0;
  int count = 0;
  for (const std::string& text : DropItemTexts[static_cast<std::size_t>(menu - 1)]) {
    if (text.empty()) break;
    ++count;
  }
  return count;
}

// The first title column and the column of the space after the m-th title of
// the shown text; false when there is no such title.
bool TitleSpan(int m, int& start, int& end) {
  int found = 0;
  std::size_t i = 0;
  while (i < ShownTitles.size()) {
    while (i < ShownTitles.size() && ShownTitles[i] == ' ') ++i;
    if (i >= ShownTitles.size()) break;
    std::size_t s = i;
    while (i < ShownTitles.size() && ShownTitles[i] != ' ') ++i;
    if (++found == m) {
      start = static_cast<int>(s);
      end = static_cast<int>(i);
      return true;
    }
  }
  return false;
}

void Close() {
  if (MenuState.dropOpen) MenuDropClose();
  if (MenuState.barOpen) MenuBarClose();
  MenuState.dropOpen = 0;
  MenuState.barOpen = 0;
}

// Opens the bar with title 1 marked. A bar whose window cannot be opened
// leaves the menu closed, so nothing is closed later that was never opened.
void OpenBar() {
  if (MenuBarOpen() != 0) {
    MenuState.pending = 0;
    return;
  }
  MenuState.pending = MenuActive;
  MenuState.current = 1;
  MenuMarkTitle(1);
  MenuState.barOpen = 1;
}

// Opens the current menu's pull-down with item 1 marked. False, the
// pull-down closed, when its window cannot be opened.
bool OpenDrop() {
  int count = MenuDropOpen(MenuState.current);
  if (count < 0) {
    MenuState.dropOpen = 0;
    MenuState.dropCount = 0;
    return false;
  }
  MenuState.dropOpen = 1;
  MenuState.dropCount = static_cast<uint8_t>(count);
  MenuState.item = 1;
  if (count > 0) MenuMarkItem(1);
  return true;
}

void Choose(uint16_t code) {
  MenuState.pending = code;
  Close();
}

void StepMenu(int menus, int by) {
  bool wasOpen = MenuState.dropOpen != 0;
  if (wasOpen) MenuDropClose();  // still counted as open: the next menu's opens
  MenuMarkTitle(MenuState.current);
  int next = MenuState.current + by;
  if (next > menus) next = 1;
  if (next < 1) next = menus;
  MenuState.current = static_cast<uint8_t>(next);
  MenuMarkTitle(next);
  if (wasOpen) OpenDrop();
}

// The three keys watched on the port while held; each waits for its release
// once acted on. Only the menu key and Alt open the bar; Esc goes back one
// level.
void HeldMenuKey() {
  if (Port() != PortMenuKey || MenuState.barOpen) return;
  OpenBar();
  WaitRelease(PortMenuKey);
}

void HeldAlt() {
  if (Port() != PortAlt) return;
  MenuStateVars& s = MenuState;
  if (s.barOpen && !s.dropOpen) {
    s.pending = 0;
    MenuBarClose();
    s.barOpen = 0;
    WaitRelease(PortAlt);
  } else if (!s.barOpen) {
    OpenBar();
    WaitRelease(PortAlt);
  }
}

void HeldEsc() {
  if (Port() != PortEsc) return;
  MenuStateVars& s = MenuState;
  if (s.barOpen) {
    if (s.dropOpen) {
      MenuDropClose();
      s.dropOpen = 0;
    } else {
      MenuBarClose();
      s.barOpen = 0;
    }
  }
  WaitRelease(PortEsc);
}

// A key read while the bar is open: its scan code and its character, with
// 32 taken off codes 5Bh to 7Fh so that small letters match as capitals.
struct MenuKey {
  uint8_t scan = 0;
  uint8_t letter = 0;
};

MenuKey ReadMenuKey() {
  ScrGetKey();
  MenuKey key{LastKeyScan, LastKeyChar};
  if (key.letter >= 0x5B && key.letter <= 0x7F) key.letter = static_cast<uint8_t>(key.letter - 32);
  return key;
}

int Direction(const MenuKey& key) {
  if (key.scan == ScanRight) return 1;
  if (key.scan == ScanLeft) return -1;
  return 0;
}

// The first title, up to `menus`, whose letter this is; 0 for none.
int TitleOfLetter(int menus, uint8_t letter) {
  const int titles = std::min(menus, TitleCount);
  for (int m = 1; m <= titles; ++m) {
    const char title = TitleLetters[static_cast<std::size_t>(m - 1)];
    if (title != 0 && letter == static_cast<uint8_t>(title)) return m;
  }
  return 0;
}

void ChooseItem() {
  const bool grey = MenuGrey(MenuState.current, MenuState.item) != 0;
  Choose(grey ? 0 : static_cast<uint16_t>(MenuState.current * 16 + MenuState.item));
}

// Down on a title: its pull-down, or the menu's own command when it has no
// items.
void DownOnTitle() {
  if (ItemCount(MenuState.current) == 0) {
    Choose(static_cast<uint16_t>(MenuState.current * 16 + 1));
    return;
  }
  OpenDrop();
}

// The first item of the open pull-down whose letter this is becomes current
// and is chosen; false when there is none.
bool ChooseByLetter(uint8_t letter) {
  MenuStateVars& s = MenuState;
  for (int j = 1; j <= s.dropCount; ++j) {
    const char item = ItemLetters[static_cast<std::size_t>(j - 1)];
    if (item != 0 && letter == static_cast<uint8_t>(item)) {
      MenuMarkItem(s.item);
      s.item = static_cast<uint8_t>(j);
      MenuMarkItem(j);
      ChooseItem();
      return true;
    }
  }
  return false;
}

void MoveItem(int by) {
  MenuStateVars& s = MenuState;
  if (s.dropCount == 0) return;
  MenuMarkItem(s.item);
  int next = s.item + by;
  if (next > s.dropCount) next = 1;
  if (next < 1) next = s.dropCount;
  s.item = static_cast<uint8_t>(next);
  MenuMarkItem(next);
}

// The bar open, no pull-down: a title's letter goes down on that title;
// Left and Right move along the bar; Down and Enter open the pull-down (Enter
// also for a menu without items, which a second Enter then chooses). A key
// that opened a pull-down counts in it too, by its character.
void BarStep(int menus, const MenuKey& key) {
  if (const int m = TitleOfLetter(menus, key.letter); m != 0) {
    MenuMarkTitle(MenuState.current);
    MenuState.current = static_cast<uint8_t>(m);
    MenuMarkTitle(m);
    DownOnTitle();
    return;
  }
  if (const int by = Direction(key); by != 0) {
    StepMenu(menus, by);
    return;
  }
  if (key.scan == ScanDown) {
    DownOnTitle();
  } else if (key.scan == ScanEnter) {
    OpenDrop();
  } else {
    return;
  }
  if (MenuState.dropOpen) ChooseByLetter(key.letter);
}

// A pull-down open: Left and Right move to the next menu's pull-down, where
// the key counts by its character; an item's letter chooses it; Down and Up
// move the mark; Enter chooses the marked item.
void DropStep(int menus, const MenuKey& key) {
  if (const int by = Direction(key); by != 0) {
    StepMenu(menus, by);
    if (MenuState.dropOpen) ChooseByLetter(key.letter);
    return;
  }
  if (ChooseByLetter(key.letter)) return;
  if (key.scan == ScanDown || key.scan == ScanUp) {
    MoveItem(key.scan == ScanDown ? 1 : -1);
  } else if (key.scan == ScanEnter) {
    ChooseItem();
  }
}

}  // namespace

void MenuSetContents(std::string_view barTitleText, const DropItemTable& items) {
  BarTitleText = std::string(barTitleText.substr(0, MaxBarText));
  for (std::size_t m = 0; m < MaxMenus; ++m) {
    for (std::size_t i = 0; i < MaxItems; ++i) DropItemTexts[m][i] = std::string(items[m][i]);
  }
  DropGreyFlags = {};
}

void MenuSetGrey(int menu, int item, int16_t flag) {
  if (menu < 1 || menu > MaxMenus || item < 1 || item > MaxItems) return;
  DropGreyFlags[static_cast<std::size_t>(menu - 1)][static_cast<std::size_t>(item - 1)] = flag;
}

int16_t MenuGrey(int menu, int item) {
  if (menu < 1 || menu > MaxMenus || item < 1 || item > MaxItems) return 0;
  return DropGreyFlags[static_cast<std::size_t>(menu - 1)][static_cast<std::size_t>(item - 1)];
}

uint16_t MenuGetCommand(int menus) {
  for (;;) {
    uint16_t r = MenuPoll(menus);
    if (r == 0) {
      if (ScrKeyWaiting()) {
        uint16_t key = ScrGetKey();
        if (key != 0) return static_cast<uint16_t>(KeyCommandBase + LastKeyScan);
      }
    } else if (r != MenuActive) {
      return r;
    }
  }
}

uint16_t MenuPoll(int menus) {
  MenuStateVars& s = MenuState;
  if (!(s.pending == MenuActive && s.barOpen)) s.pending = 0;
  HeldMenuKey();
  HeldAlt();
  HeldEsc();
  if (!s.barOpen) return s.pending;
  const MenuKey key = ReadMenuKey();
  if (s.dropOpen)
    DropStep(menus, key);
  else
    BarStep(menus, key);
  return s.pending;  // a key no step used is consumed without effect
}

int MenuBarOpen() {
  if (ScrWindowOpen(BarSlot, 0, 0, 9, 633, 28) != 0) return 1;
  ScrSelectFont(Font10x11);
  ShownTitles.clear();
  TitleCount = 0;
  for (std::size_t i = 0; i < BarTitleText.size() && ShownTitles.size() < MaxShownText; ++i) {
    char c = BarTitleText[i];
    if (c == '&' && i + 1 < BarTitleText.size()) {
      if (TitleCount < MaxTitles) {
        auto t = static_cast<std::size_t>(TitleCount++);
        TitleLetters[t] = Upper(BarTitleText[i + 1]);
        TitleUnderlineX[t] = At(10 + 10 * static_cast<int>(ShownTitles.size()));
      }
      continue;
    }
    ShownTitles += c;
  }
  ScrWriteText(10, 14, ShownTitles);
  for (int t = 0; t < TitleCount; ++t) {
    int16_t x = TitleUnderlineX[static_cast<std::size_t>(t)];
    ScrLine(x, 24, At(x + 10), 24);
  }
  return 0;
}

void MenuBarClose() {
  ScrWindowClose(BarSlot);
}

void MenuMarkTitle(int menu) {
  int start = 0;
  int end = 0;
  if (!TitleSpan(menu, start, end)) return;
  ScrXorBox(At(10 * start + 1), 10, At(10 * end + 18), 27);
  DropLeft = At(10 * start + 1);
}

int MenuDropOpen(int menu) {
  int count = ItemCount(menu);
  std::size_t longest = 0;
  for (int j = 0; j < count; ++j) {
    longest = std::max(
        longest,
        DropItemTexts[static_cast<std::size_t>(menu - 1)][static_cast<std::size_t>(j)].size());
  }
  int width = 10 * (static_cast<int>(longest) + 3);
  if (DropLeft + width > 632) DropLeft = At(632 - width);
  if (DropLeft == 1) DropLeft = 0;
  if (ScrWindowOpen(DropSlot, 0, DropLeft, 28, At(DropLeft + width), At(16 * count + 29)) != 0)
    return -1;
  int16_t textX = At(DropLeft + 20);
  for (int j = 1; j <= count; ++j) {
    const std::string& item =
        DropItemTexts[static_cast<std::size_t>(menu - 1)][static_cast<std::size_t>(j - 1)];
    std::string shown;
    int letterAt = -1;
    char letter = 0;
    for (std::size_t i = 0; i < item.size() && shown.size() < MaxShownText; ++i) {
      if (item[i] == '&' && i + 1 < item.size()) {
        letter = Upper(item[i + 1]);
        letterAt = static_cast<int>(shown.size());
        continue;
      }
      shown += item[i];
    }
    ItemLetters[static_cast<std::size_t>(j - 1)] = letter;
    auto y = At(16 + 16 * j);
    ScrWriteText(textX, y, shown);
    if (letterAt >= 0) {
      ScrLine(At(textX + 10 * letterAt), At(y + 10), At(textX + 10 * letterAt + 10), At(y + 10));
    }
    if (MenuGrey(menu, j) == 1) {
      ScrSetRule(RuleClear);
      ScrBox(textX, y, At(DropLeft + width - 1), At(y + 10), FillPattern);
      ScrSetRule(RuleCell);
    }
  }
  DropRight = At(DropLeft + width);
  return count;
}

void MenuDropClose() {
  ScrWindowClose(DropSlot);
}

void MenuMarkItem(int item) {
  ScrXorBox(At(DropLeft + 1), At(16 * item + 13), At(DropRight - 1), At(16 * item + 28));
}

void MenuReset() {
  Close();
  MenuState = {};
}

}  // namespace looksee
