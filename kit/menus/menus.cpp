/*
 * Runs bar and vertical menus from a Menu record: it sizes the items, opens a window round them,
 * draws the visible ones and turns keys into cursor moves or choices. MenuRun loops over ReadKey
 * and MenuKey until a result other than MenuGoesOn comes back, and MenuChoose calls MenuRun again
 * for a submenu. Hotkeys, side switching and skipped items work by pushing keys with QueueKeys,
 * which the loop then reads as if typed. The cursor, the scroll position and the window live in
 * the record, and MenuRun normalises the first two before drawing.
 */
#include "kit/menus/menus.h"

#include <algorithm>

#include "kit/graphics/graphics.h"
#include "kit/keys/keys.h"

// clang-format off
const std::array<uint8_t, 16> MoreAboveImage = {
    1, 0, 1, 0, 8, 0, 8, 0,
    0xFF, 0xE7, 0xC3, 0x81, 0xE7, 0xE7, 0xE7, 0xFF};
const std::array<uint8_t, 16> MoreBelowImage = {
    1, 0, 1, 0, 8, 0, 8, 0,
    0xFF, 0xE7, 0xE7, 0xE7, 0x81, 0xC3, 0xE7, 0xFF};
// clang-format on

namespace {

// Sequences the engine feeds itself; static, as QueueKeys keeps no copy.
constexpr uint16_t EnterKeys[] = {KeyEnter, 0};
// Esc leaves the submenu, the arrow then moves the cursor in the bar that opened it, and Space
// opens the item reached if that is a submenu too.
constexpr uint16_t SwitchLeftKeys[] = {KeyEsc, KeyLeft, KeySpace, 0};
constexpr uint16_t SwitchRightKeys[] = {KeyEsc, KeyRight, KeySpace, 0};
constexpr uint16_t UpKeys[] = {KeyUp, 0};
constexpr uint16_t DownKeys[] = {KeyDown, 0};
constexpr uint16_t LeftKeys[] = {KeyLeft, 0};
constexpr uint16_t RightKeys[] = {KeyRight, 0};

constexpr int16_t MarkColumn = 9;
constexpr int16_t RightLimit = 632;
constexpr int16_t BottomLimit = 194;

bool Horizontal(const Menu& menu) {
  return (menu.flags & MenuHorizontal) != 0;
}

// Bounds the declared count by the items really supplied: a count of 12 over 8 items gives 8, and
// a negative one gives 0.
int16_t Count(const Menu& menu) {
  return static_cast<int16_t>(
      std::clamp<int32_t>(menu.count, 0, static_cast<int32_t>(menu.items.size())));
}

// Answers at least 1, also for an empty menu. The upper bound is raised to 1 there because
// std::clamp needs a low bound that is not above the high one.
int16_t Visible(const Menu& menu) {
  return static_cast<int16_t>(
      std::clamp<int32_t>(menu.visible, 1, std::max<int16_t>(Count(menu), 1)));
}

bool Scrolls(const Menu& menu) {
  return !Horizontal(menu) && (menu.first != 0 || Visible(menu) != Count(menu));
}

uint16_t Kind(const MenuItem& item) {
  return item.flags & ItemKindMask;
}

std::string_view TextOf(const MenuItem& item) {
  return item.text == nullptr ? std::string_view() : std::string_view(item.text);
}

// Reads a little-endian word of an image header, so the bytes 8, 0 give 8. An image too short for
// the word gives 0 and so takes up no room.
uint16_t ImageWord(std::span<const uint8_t> image, std::size_t at) {
  if (image.size() < at + 2) return 0;
  return static_cast<uint16_t>(image[at] | (image[at + 1] << 8));
}

uint16_t ItemFont(const Menu& menu) {
  return menu.window != nullptr ? menu.window->font : Font10x11;
}

uint8_t Upper(uint8_t c) {
  return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 'a' + 'A') : c;
}

// The character after the label's first '&', or 0.
uint8_t HotkeyOf(const MenuItem& item) {
  const std::string_view text = TextOf(item);
  const std::size_t mark = text.find('&');
  if (mark == std::string_view::npos || mark + 1 >= text.size()) return 0;
  return static_cast<uint8_t>(text[mark + 1]);
}

// Keeps `current` and `first` inside the list and `current` in view, so a
// definition or a caller's change cannot make the engine draw outside its
// window.
void Normalise(Menu& menu) {
  const int16_t count = Count(menu);
  const int16_t visible = Visible(menu);
  if (menu.current < 0 || menu.current >= count) menu.current = 0;
  // With 10 items and 4 visible, a first of 9 is cut to 6. If current is 2, first then drops to 2;
  // if current is 8 and first 0, first becomes 8 - 4 + 1 = 5 and items 5 to 8 show.
  menu.first =
      static_cast<int16_t>(std::clamp<int32_t>(menu.first, 0, std::max(0, count - visible)));
  if (menu.current < menu.first) menu.first = menu.current;
  if (menu.current >= menu.first + visible)
    menu.first = static_cast<int16_t>(std::max(0, menu.current - visible + 1));
}

// A definition whose items all carry ItemSkip would queue keys without end.
bool CanRest(const Menu& menu) {
  return std::any_of(menu.items.begin(), menu.items.begin() + Count(menu),
                     [](const MenuItem& item) { return (item.flags & ItemSkip) == 0; });
}

}  // namespace

MenuSize MenuItemSize(const Menu& menu, int16_t i) {
  if (i < 0 || i >= Count(menu)) return {};
  const MenuItem& item = menu.items[static_cast<std::size_t>(i)];
  const uint16_t font = ItemFont(menu);
  switch (Kind(item)) {
    case ItemSeparator:
      // A separator has a size only along the run of items. The 0 across it keeps it from widening
      // the window.
      return Horizontal(menu) ? MenuSize{5, 0} : MenuSize{0, 5};
    case ItemImage:
      return {static_cast<int16_t>(ImageWord(item.image, 4)),
              static_cast<int16_t>(ImageWord(item.image, 6))};
    default:
      // In font 0A0Bh, a label 40 pixels wide makes a bar item of 40 + 4 + 20 = 64 by 17 pixels,
      // and a vertical item 84 wide. The extra width holds the indent of 10 or 20 that
      // MenuDrawItem puts before the text.
      return {static_cast<int16_t>(HotkeyTextWidth(font, TextOf(item)) + 4 +
                                   (Horizontal(menu) ? 20 : 40)),
              static_cast<int16_t>((font & 0xFF) + 6)};
  }
}

void MenuOpenWindow(Menu& menu, int16_t x, int16_t y) {
  int32_t w = 0, h = 0;
  const int16_t visible = Visible(menu);
  for (int16_t i = 0; i < Count(menu); ++i) {
    const MenuSize s = MenuItemSize(menu, i);
    if (Horizontal(menu)) {
      // Along the run only the visible number of items is added up, but across it the largest of
      // all items counts, so scrolling to a wider item needs no wider window.
      if (i < visible) w += s.w;
      h = std::max<int32_t>(h, s.h);
    } else {
      if (i < visible) h += s.h;
      w = std::max<int32_t>(w, s.w);
    }
  }
  if (Scrolls(menu)) w += MarkColumn;
  if ((menu.flags & MenuStretch) != 0) {
    if (Horizontal(menu)) {
      w = RightLimit - x;
    } else {
      h = BottomLimit - y;
    }
  }
  // The window with its shadow ends by x = 639 and y = 199 whenever it fits.
  int32_t left = x, top = y;
  // At x = 600 a width of 100 would reach 707, so left becomes 632 - 100 = 532 and the shadow ends
  // at 639. A menu wider than the limit starts at 0.
  if (left + w + 7 >= ScreenWidth) left = std::max<int32_t>(0, RightLimit - w);
  if (top + h + 5 >= ScreenHeight) top = std::max<int32_t>(0, BottomLimit - h);
  menu.window =
      WindowOpen(WinStylePlain, static_cast<int16_t>(left), static_cast<int16_t>(top),
                 static_cast<int16_t>(left + w + 1), static_cast<int16_t>(top + h + 1), nullptr);
}

MenuRect MenuItemRect(const Menu& menu, int16_t i) {
  if (menu.window == nullptr) return {};
  const Window& w = *menu.window;
  int32_t offset = 0;
  // Adds up the sizes from the first visible item to the one before i, so the result holds only
  // for items at or after first. With first = 2 and items 17 high, item 4 starts 34 pixels below
  // the client top and ends at 50.
  for (int16_t k = menu.first; k < i; ++k) {
    const MenuSize s = MenuItemSize(menu, k);
    offset += Horizontal(menu) ? s.w : s.h;
  }
  const MenuSize s = MenuItemSize(menu, i);
  MenuRect r;
  if (Horizontal(menu)) {
    r.x1 = static_cast<int16_t>(w.clientX + offset);
    r.x2 = static_cast<int16_t>(r.x1 + s.w - 1);
    r.y1 = w.clientY;
    r.y2 = static_cast<int16_t>(w.clientY + w.clientHeight - 1);
  } else {
    r.y1 = static_cast<int16_t>(w.clientY + offset);
    r.y2 = static_cast<int16_t>(r.y1 + s.h - 1);
    r.x1 = w.clientX;
    r.x2 = static_cast<int16_t>(w.clientX + w.clientWidth - 1);
  }
  return r;
}

void MenuDrawItem(const Menu& menu, int16_t i, bool selected) {
  if (menu.window == nullptr || i < 0 || i >= Count(menu)) return;
  const MenuItem& item = menu.items[static_cast<std::size_t>(i)];
  const MenuRect r = MenuItemRect(menu, i);
  GrSetRule(RuleReplace);
  GrSetColor(selected ? 1 : 0);
  // The background is painted first, in 1 for the selected item and 0 for the others. The content
  // is then inverted onto it, so the same drawing steps give a readable item in both states.
  GrBox(r.x1, r.y1, r.x2, r.y2, BoxSolid);

  GrSetRule(RuleInvert);
  GrSetColor(1);
  switch (Kind(item)) {
    case ItemSeparator:
      if (Horizontal(menu)) {
        const auto x = static_cast<int16_t>(r.x1 + 2);
        GrLine(x, r.y1, x, static_cast<int16_t>(r.y1 + menu.window->clientHeight - 1));
      } else {
        const auto y = static_cast<int16_t>(r.y1 + 2);
        GrLine(r.x1, y, static_cast<int16_t>(r.x1 + menu.window->clientWidth - 1), y);
      }
      break;
    case ItemImage:
      GrPutImage(r.x1, r.y1, RuleInvert, item.image);
      break;
    default:
      DrawHotkeyText(static_cast<int16_t>(r.x1 + (Horizontal(menu) ? 10 : 20)),
                     static_cast<int16_t>(r.y1 + 2), RuleInvert, ItemFont(menu), TextOf(item));
      break;
  }

  // Greyed with the half-tone that WindowOpen left as the fill pattern.
  if ((item.flags & ItemGreyed) != 0) {
    GrSetColor(selected ? 1 : 0);
    // The pattern works towards the item's own background: Or with colour 1 on a selected item,
    // And with colour 0 on the others. This thins the label and leaves the background unchanged.
    GrSetRule(selected ? RuleOr : RuleAnd);
    GrBox(r.x1, r.y1, r.x2, r.y2, BoxPattern);
  }

  if (Scrolls(menu)) {
    // The last 9 pixels are the mark column: with x2 = 100 the rule stands at 92 and an arrow
    // image covers 93 to 100. With first = 2, 4 visible and 10 items, item 2 carries the upper
    // mark and item 5 the lower one.
    const auto xr = static_cast<int16_t>(r.x2 - 8);
    if (i != 0 && i == menu.first)
      GrPutImage(static_cast<int16_t>(xr + 1), r.y1, RuleReplace, MoreAboveImage);
    if (i == menu.first + Visible(menu) - 1 && i != Count(menu) - 1)
      GrPutImage(static_cast<int16_t>(xr + 1), static_cast<int16_t>(r.y2 - 7), RuleReplace,
                 MoreBelowImage);
    // The mark column's rule, inverted so it shows on a selected item too.
    GrSetColor(1);
    GrSetRule(RuleInvert);
    // Inverting the rule on every draw does not toggle it off, because the solid box above has
    // just repainted the column.
    GrLine(xr, r.y1, xr, r.y2);
  }
}

void MenuDrawAll(const Menu& menu) {
  const int16_t end =
      static_cast<int16_t>(std::min<int32_t>(menu.first + Visible(menu), Count(menu)));
  for (int16_t i = menu.first; i < end; ++i) MenuDrawItem(menu, i, i == menu.current);
}

int16_t MenuChoose(Menu& menu) {
  if (menu.current < 0 || menu.current >= Count(menu)) return MenuGoesOn;
  const MenuItem& item = menu.items[static_cast<std::size_t>(menu.current)];
  switch (item.flags & ItemActionMask) {
    case ItemReturn:
      // The value must hold the type that the action bits call for. With another type the choice
      // has no effect and the menu goes on.
      if (const uint16_t* code = std::get_if<uint16_t>(&item.value))
        return static_cast<int16_t>(*code);
      return MenuGoesOn;
    case ItemSubmenu: {
      Menu* const* sub = std::get_if<Menu*>(&item.value);
      if (sub == nullptr || *sub == nullptr) return MenuGoesOn;
      const MenuRect r = MenuItemRect(menu, menu.current);
      const int16_t result =
          Horizontal(menu)
              ? MenuRun(**sub, static_cast<int16_t>(r.x1 - 1), static_cast<int16_t>(r.y2 + 1))
              : MenuRun(**sub, static_cast<int16_t>(r.x2 + 1), static_cast<int16_t>(r.y1 - 1));
      // Leaving a submenu closes that level only, and its parent goes on. Another result is passed
      // up, which ends each enclosing MenuRun in turn.
      return result == MenuLeft ? MenuGoesOn : result;
    }
    case ItemCall:
      if (const MenuCallProc* call = std::get_if<MenuCallProc>(&item.value);
          call != nullptr && *call != nullptr)
        return (*call)(menu);
      return MenuGoesOn;
    default:
      return MenuGoesOn;
  }
}

// Lets a bar share the movement code of vertical menus. Down turns into Space, which opens a
// submenu but does nothing on other items. As Left and Right are replaced here, MenuSideSwitch has
// no effect on a bar.
uint16_t BarArrowKey(uint16_t key) {
  switch (key) {
    case KeyLeft:
      return KeyUp;
    case KeyRight:
      return KeyDown;
    case KeyDown:
      return KeySpace;
    default:
      return key;
  }
}

namespace {

// A character key selects the first text item whose hotkey it is, and
// chooses it with a pushed Enter.
void SelectByHotkey(Menu& menu, uint16_t key) {
  if ((key & 0xFF00) != 0) return;
  const uint8_t wanted = Upper(static_cast<uint8_t>(key));
  for (int16_t i = 0; i < Count(menu); ++i) {
    const MenuItem& item = menu.items[static_cast<std::size_t>(i)];
    if (Kind(item) != ItemText || (item.flags & ItemSkip) != 0) continue;
    const uint8_t hotkey = HotkeyOf(item);
    if (hotkey != 0 && Upper(hotkey) == wanted) {
      menu.current = i;
      // The Enter is read on the next pass of MenuRun, after the cursor has been redrawn on the
      // item found.
      QueueKeys(EnterKeys);
      return;
    }
  }
}

// The item a movement key leads to, before wrapping: beyond either end
// wraps to the other. Other keys leave the cursor where it is; Left and
// Right on a side-switching menu push the keys that switch.
int32_t MovedCurrent(const Menu& menu, uint16_t key) {
  // One item less than the view, so that a page move keeps one item in sight: with 5 visible it
  // moves by 4. From item 2, Page Up gives -2, which wraps to the last item.
  const int16_t page = static_cast<int16_t>(Visible(menu) - 1);
  const int32_t current = menu.current;
  switch (key) {
    case KeyHome:
      // Home and End lean on the wrap in PlaceCursor: Count is past the end and becomes 0, and -1
      // becomes the last item.
      return Count(menu);
    case KeyEnd:
      return -1;
    case KeyUp:
      return current - 1;
    case KeyDown:
      return current + 1;
    case KeyPageUp:
      return current - page;
    case KeyPageDown:
      return current + page;
    case KeyLeft:
      if ((menu.flags & MenuSideSwitch) != 0) QueueKeys(SwitchLeftKeys);
      return current;
    case KeyRight:
      if ((menu.flags & MenuSideSwitch) != 0) QueueKeys(SwitchRightKeys);
      return current;
    default:
      return current;
  }
}

// Puts the cursor on `current`, wrapped, and scrolls it into view; true when
// the view moved and every item must be drawn again.
bool PlaceCursor(Menu& menu, int32_t current) {
  const int16_t count = Count(menu);
  if (current < 0) current = count - 1;
  if (current >= count) current = 0;
  menu.current = static_cast<int16_t>(current);
  const int16_t visible = Visible(menu);
  if (menu.current < menu.first) {
    menu.first = menu.current;
    return true;
  }
  if (menu.current >= menu.first + visible) {
    // Scrolls just far enough to make the cursor the last visible item: with first = 0 and 4
    // visible, moving to item 4 sets first to 1.
    menu.first = static_cast<int16_t>(std::max(0, menu.current - visible + 1));
    return true;
  }
  return false;
}

// The cursor never rests on a skipped item: the key that brought it there
// is pushed once more.
void StepOverSkipped(const Menu& menu, uint16_t key) {
  if ((menu.items[static_cast<std::size_t>(menu.current)].flags & ItemSkip) == 0 || !CanRest(menu))
    return;
  // The pushed step lands on top of the key stack, ahead of any unread rest of SwitchLeftKeys or
  // SwitchRightKeys. Their Space is therefore read only after the skipped item has been passed.
  if (key == KeyDown) {
    QueueKeys(Horizontal(menu) ? RightKeys : DownKeys);
  } else {
    QueueKeys(Horizontal(menu) ? LeftKeys : UpKeys);
  }
}

}  // namespace

int16_t MenuKey(Menu& menu, uint16_t key, bool& redrawAll) {
  redrawAll = false;
  // The code below indexes items by current, so an empty list has to be left before that.
  if (Count(menu) == 0) return MenuLeft;
  key = KeyCompareCode(key);
  // Hotkeys are matched before BarArrowKey runs, since the Space it makes out of Down would
  // otherwise be looked up as a typed character.
  SelectByHotkey(menu, key);
  if (Horizontal(menu)) key = BarArrowKey(key);

  switch (key) {
    case KeyEsc:
      return MenuLeft;
    case KeyEnter:
      return MenuChoose(menu);
    case KeySpace:
      if ((menu.items[static_cast<std::size_t>(menu.current)].flags & ItemActionMask) ==
          ItemSubmenu)
        return MenuChoose(menu);
      break;
    default:
      break;
  }
  redrawAll = PlaceCursor(menu, MovedCurrent(menu, key));
  StepOverSkipped(menu, key);
  return MenuGoesOn;
}

int16_t MenuRun(Menu& menu, int16_t x, int16_t y) {
  GrBegin();
  Normalise(menu);
  bool opened = false;
  // A window that the caller has already set is used as it is and stays open afterwards; the
  // `opened` mark limits the closing to a window made by this run.
  if (menu.window == nullptr) {
    MenuOpenWindow(menu, x, y);
    opened = true;
  }
  if (menu.window == nullptr || Count(menu) == 0) {
    GrEnd();
    return MenuLeft;
  }
  MenuDrawAll(menu);
  int16_t result;
  for (;;) {
    const int16_t before = menu.current;
    bool redrawAll = false;
    result = MenuKey(menu, ReadKey(), redrawAll);
    if (result != MenuGoesOn) break;
    if (redrawAll) {
      MenuDrawAll(menu);
    } else {
      // The old item is drawn before the new one. When the cursor has not moved both are the same
      // item, and this order leaves it highlighted.
      MenuDrawItem(menu, before, false);
      MenuDrawItem(menu, menu.current, true);
    }
  }
  if (opened) {
    WindowClose(menu.window);
    // Cleared so that the next run opens a new window instead of drawing into the closed one.
    menu.window = nullptr;
  }
  GrEnd();
  return result;
}
