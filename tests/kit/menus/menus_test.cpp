// The menu engine driven through key sequences on a session of the test's
// own: results, the highlight, scrolling and its marks, greying, skipped
// items, pull-downs and the moves between them.

#include "kit/menus/menus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/graphics/graphics.h"
#include "kit/keys/keys.h"
#include "kit/windows/ui_session.h"

namespace {

using kittest::BiosEnter;
using kittest::BiosEsc;
using kittest::BiosSpace;
using kittest::Char;
using kittest::SameScreen;
using kittest::UiSession;

// A tree shaped like the gallery's, with values of the test's own.
// clang-format off
const MenuItem FileItems[] = {
    {" &New ",        ItemReturn, uint16_t{0x101}},
    {" &Edit ",       ItemReturn, uint16_t{0x102}},
    {" &Delete ... ", ItemReturn, uint16_t{0x103}},
    {" &Rescan ",     ItemReturn, uint16_t{0x104}},
    {" &Locate ",     ItemReturn, uint16_t{0x105}},
    {" E&xit ",       ItemReturn, uint16_t{0x106}},
};
// The high byte of a result stands for the pull-down and the low byte counts its items from 1, so
// 0x202 in a test is the second item here.
const MenuItem ToolItems[] = {
    {" &Looksee ",    ItemReturn, uint16_t{0x201}},
    {" &Icon Saver ", ItemReturn, uint16_t{0x202}},
};
const MenuItem HelpItems[] = {
    {" &Help ",       ItemReturn, uint16_t{0x301}},
    {" &About ",      ItemReturn, uint16_t{0x302}},
};
// clang-format on
Menu File, Tools, Help;
const MenuItem BarItems[] = {
    {"&File", ItemSubmenu, &File},
    {"&Utilities", ItemSubmenu, &Tools},
    {"&Quit", ItemReturn, uint16_t{0x400}},
    {"&Help", ItemSubmenu, &Help},
};
Menu Bar;

// A pushed key not read yet (a finished sequence may wait to be popped).
bool QueuedKeyLeft() {
  // Looks at all slots from the top down, since a finished sequence, one that is empty or starts
  // with its 0 word, can lie above one with keys left.
  for (int16_t slot = KeyStack.top; slot >= 0; --slot) {
    const auto& rest = KeyStack.slots[static_cast<std::size_t>(slot)];
    if (!rest.empty() && rest.front() != 0) return true;
  }
  return false;
}

class Menus : public UiSession {
 protected:
  void SetUp() override {
    UiSession::SetUp();
    ResetMenus();
  }
  // MenuRun changes the current item in these globals and they keep it from one run to the next,
  // so a test or case that counts on the first item being selected has to start from here.
  static void ResetMenus() {
    File = {nullptr, MenuSideSwitch, 0, 0, 6, 6, FileItems};
    Tools = {nullptr, MenuSideSwitch, 0, 0, 2, 2, ToolItems};
    Help = {nullptr, MenuSideSwitch, 0, 0, 2, 2, HelpItems};
    Bar = {nullptr, MenuHorizontal | MenuStretch, 0, 0, 4, 4, BarItems};
  }
  // Posts all the keys before the menu runs. With too few, the read from the empty buffer ends the
  // test program; with too many, the pending count shows it.
  int16_t RunBar(std::initializer_list<uint16_t> keys) {
    Keys(keys);
    const int16_t r = MenuRun(Bar, 0, 10);
    EXPECT_EQ(Pending(), 0) << "keys left unread";
    return r;
  }
};

// An item is its shown text at 10 pixels a character plus 4, plus 10 on each side in a bar or 20
// in a pull-down. "File" makes 40 + 4 + 20 = 64, so it spans x = 1 to 64; "Utilities" makes 90 + 4
// + 20 = 114, so 65 to 178. The stretched bar runs on to 633 though its items end at 306.
TEST_F(Menus, TheBarSpansTheScreenAndThePullDownFitsItsItems) {
  Clear();
  MenuOpenWindow(Bar, 0, 10);
  ASSERT_NE(Bar.window, nullptr);
  EXPECT_EQ(Bar.window->x1, 0);
  EXPECT_EQ(Bar.window->y1, 10);
  EXPECT_EQ(Bar.window->x2, 633);
  EXPECT_EQ(Bar.window->y2, 28);
  const int16_t lefts[] = {1, 65, 179, 243};
  const int16_t rights[] = {64, 178, 242, 306};
  for (int16_t i = 0; i < 4; ++i) {
    const MenuRect r = MenuItemRect(Bar, i);
    EXPECT_EQ(r.x1, lefts[i]) << i;
    EXPECT_EQ(r.x2, rights[i]) << i;
    EXPECT_EQ(r.y1, 11);
    EXPECT_EQ(r.y2, 27);
  }
  MenuDrawAll(Bar);
  // The text starts 10 pixels in, so these 10 columns by 17 rows hold no letters and come to 170.
  EXPECT_EQ(Ink(1, 11, 10, 27), 170) << "the selected item is an ink box";
  EXPECT_TRUE(Pixel(0, 10));
  EXPECT_TRUE(Pixel(633, 28));

  MenuOpenWindow(File, 0, 28);
  ASSERT_NE(File.window, nullptr);
  EXPECT_EQ(File.window->x1, 0);
  EXPECT_EQ(File.window->y1, 28);
  // The widest item, " Delete ... ", shows 12 characters: 120 + 4 + 40 = 164, and a one-pixel
  // frame on both sides gives 0 to 165. Six items of 17 rows make 102, so with the frame the
  // window runs from 28 to 131.
  EXPECT_EQ(File.window->x2, 165);
  EXPECT_EQ(File.window->y2, 131);
  const MenuRect third = MenuItemRect(File, 2);
  EXPECT_EQ(third.y1, 29 + 34);
  EXPECT_EQ(third.y2, 29 + 50);
  EXPECT_EQ(third.x2, 164);
  WindowClose(File.window);
  File.window = nullptr;
  WindowClose(Bar.window);
  Bar.window = nullptr;
}

TEST_F(Menus, TheBarAndTheFilePullDownAreDrawnPixelForPixel) {
  // Drawn by hand from the layout's numbers: the bar (0, 10)-(633, 28) with
  // items 64, 114, 64 and 64 wide from client x = 1, text 10 in; File at
  // (0, 28)-(165, 131) with six items 17 high, text 20 in.
  Noise();
  Window* bar = WindowOpen(WinStylePlain, 0, 10, 633, 28, nullptr);
  const int16_t lefts[] = {1, 65, 179, 243}, widths[] = {64, 114, 64, 64};
  for (int i = 0; i < 4; ++i) {
    // The box replaces what was there, with ink for the selected item and white for the others.
    // Inverted text then shows white on the first and dark on the rest.
    GrSetRule(RuleReplace);
    GrSetColor(i == 0 ? 1 : 0);
    GrBox(lefts[i], 11, static_cast<int16_t>(lefts[i] + widths[i] - 1), 27, BoxSolid);
    GrSetRule(RuleInvert);
    GrSetColor(1);
    DrawHotkeyText(static_cast<int16_t>(lefts[i] + 10), 13, RuleInvert, Font10x11,
                   BarItems[i].text);
  }
  Window* file = WindowOpen(WinStylePlain, 0, 28, 165, 131, nullptr);
  for (int i = 0; i < 6; ++i) {
    const auto y = static_cast<int16_t>(29 + 17 * i);
    GrSetRule(RuleReplace);
    GrSetColor(i == 0 ? 1 : 0);
    GrBox(1, y, 164, static_cast<int16_t>(y + 16), BoxSolid);
    GrSetRule(RuleInvert);
    GrSetColor(1);
    DrawHotkeyText(21, static_cast<int16_t>(y + 2), RuleInvert, Font10x11, FileItems[i].text);
  }
  // One pass gives three expected screens: both windows, the bar alone, and the bare noise. The
  // windows are closed in the reverse order of opening, because the pull-down was opened over the
  // bar's bottom edge.
  const auto want = Snapshot();
  WindowClose(file);
  const auto wantBar = Snapshot();
  WindowClose(bar);
  const auto before = Snapshot();

  // A snapshot is taken just before a key is handed over, so shot 0 is the bar before Enter, shot
  // 1 the open pull-down before Esc, and shot 2 the bar again. The last Esc ends the menu.
  const auto shots = Drive([] { MenuRun(Bar, 0, 10); }, {BiosEnter, BiosEsc, BiosEsc});
  ASSERT_EQ(shots.size(), 3u);
  EXPECT_TRUE(SameScreen(shots[0], wantBar));
  EXPECT_TRUE(SameScreen(shots[1], want));
  EXPECT_TRUE(SameScreen(shots[2], wantBar));
  EXPECT_TRUE(SameScreen(Snapshot(), before));
}

TEST_F(Menus, ATextItemIsDrawnInvertedWithItsHotkeyUnderlined) {
  Clear();
  MenuOpenWindow(File, 0, 28);
  MenuDrawItem(File, 1, false);
  // " &Edit " at (x1 + 20, y1 + 2) = (21, 48): "E" is the second cell.
  const auto drawn = Snapshot();
  Clear();
  DrawTextFn(21, 48, RuleInvert, Font10x11, " Edit ");
  GrSetColor(1);
  GrLine(31, 59, 40, 59);
  // The comparison keeps to the item's own rectangle, because the first picture also has the
  // window's frame and the second does not.
  EXPECT_TRUE(SameScreen(drawn, Snapshot(), 1, 46, 164, 62));
  Clear();
  MenuDrawItem(File, 1, true);
  EXPECT_EQ(Ink(1, 46, 20, 62), 20 * 17) << "left of the text a selected item is ink";
  EXPECT_LT(Ink(21, 48, 80, 58), 60 * 11) << "the text shows white";
  WindowClose(File.window);
  File.window = nullptr;
}

struct KeyCase {
  const char* what;
  std::vector<uint16_t> keys;
  int16_t result;
};

// PgDn moves by 6 - 1 = 5 items, from New straight to Exit, and a second one wraps to New. Three
// Downs give 0x103, not 0x104, since the first only opens the pull-down. Right from the pull-down
// of Utilities reaches Quit, which has none to open, so Enter then takes 0x400.
TEST_F(Menus, KeySequencesReachTheirItemsAndTheScreenComesBack) {
  const KeyCase cases[] = {
      {"Enter opens File, Enter takes New", {BiosEnter, BiosEnter}, 0x101},
      {"hotkeys in either case", {Char('f'), Char('D')}, 0x103},
      {"Down opens the pull-down, Down moves", {0x5000, 0x5000, 0x5000, BiosEnter}, 0x103},
      {"Up wraps to the last item", {BiosEnter, 0x4800, BiosEnter}, 0x106},
      {"End and Home", {BiosEnter, 0x4F00, 0x4700, 0x5000, BiosEnter}, 0x102},
      {"PgDn by visible - 1", {BiosEnter, 0x5100, BiosEnter}, 0x106},
      {"PgDn past the end lands on the other end", {BiosEnter, 0x5100, 0x5100, BiosEnter}, 0x101},
      {"PgUp on the first page lands on the last", {BiosEnter, 0x4900, BiosEnter}, 0x106},
      {"Right switches to the next pull-down", {BiosEnter, 0x4D00, BiosEnter}, 0x201},
      {"Left from the first wraps to the last", {BiosEnter, 0x4B00, 0x5000, BiosEnter}, 0x302},
      {"Right onto an item without a pull-down opens none", {Char('u'), 0x4D00, BiosEnter}, 0x400},
      {"Esc in a pull-down goes back to the bar",
       {BiosEnter, BiosEsc, 0x4D00, BiosEnter, BiosEnter},
       0x201},
      {"Esc at the bar leaves", {BiosEsc}, -1},
      {"Space opens a pull-down", {BiosSpace, 0x5000, BiosEnter}, 0x102},
      {"Left and Right move along the bar", {0x4D00, 0x4D00, 0x4B00, 0x4D00, BiosEnter}, 0x400},
      {"the bar's own command by its hotkey", {Char('q')}, 0x400},
      {"a hotkey is a character, not Alt", {0x2100, BiosEnter, BiosEnter}, 0x101},
      {"unknown keys do nothing", {Char('z'), 0x3B00, BiosEnter, BiosEnter}, 0x101},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.what);
    ResetMenus();
    // Over noise, a patch of screen that is not put back shows up as a difference; over a blank
    // screen it could pass unnoticed.
    Noise();
    const auto before = Snapshot();
    {
      palmtop::SessionLock lock(session());
      for (uint16_t k : c.keys) palmtop::PostKey(session(), k, 0);
    }
    EXPECT_EQ(MenuRun(Bar, 0, 10), c.result);
    EXPECT_EQ(Pending(), 0);
    EXPECT_FALSE(QueuedKeyLeft());
    EXPECT_EQ(Bar.window, nullptr);
    EXPECT_EQ(File.window, nullptr);
    EXPECT_TRUE(SameScreen(Snapshot(), before));
    EXPECT_EQ(DrawNest, 0);
  }
  EXPECT_EQ(HeapGrowth(), 0u);
}

TEST_F(Menus, AMenuOpensWithTheItemChosenLastTime) {
  EXPECT_EQ(RunBar({BiosEnter, 0x5000, 0x5000, BiosEnter}), 0x103);
  EXPECT_EQ(Bar.current, 0);
  EXPECT_EQ(File.current, 2);
  // File opens on Delete, where the last run left it, so two Enters are enough. After ResetMenus
  // the same keys would give 0x101.
  EXPECT_EQ(RunBar({BiosEnter, BiosEnter}), 0x103);
  EXPECT_EQ(RunBar({0x4D00, BiosEsc}), -1);
  EXPECT_EQ(Bar.current, 1) << "kept after leaving with Esc too";
}

TEST_F(Menus, AMenuWhoseWindowIsOpenStaysOpen) {
  MenuOpenWindow(File, 100, 50);
  Window* held = File.window;
  Keys({0x5000, BiosEnter});
  // The position (0, 0) has no effect on a window that is already open, and MenuRun leaves closing
  // it to the caller.
  EXPECT_EQ(MenuRun(File, 0, 0), 0x102);
  EXPECT_EQ(File.window, held);
  EXPECT_EQ(File.window->x1, 100);
  WindowClose(File.window);
  File.window = nullptr;
}

// A pull-down of nine items showing four at a time, one greyed, two skipped.
// clang-format off
const MenuItem LongItems[] = {
    {" &One ",   ItemReturn, uint16_t{1}},
    {" &Two ",   ItemReturn | ItemGreyed, uint16_t{2}},
    {nullptr,    ItemReturn | ItemSeparator | ItemSkip, uint16_t{0}},
    {" T&hree ", ItemReturn, uint16_t{3}},
    {" &Four ",  ItemReturn | ItemSkip, uint16_t{4}},
    {" Fi&ve ",  ItemReturn, uint16_t{5}},
    {" &Six ",   ItemReturn, uint16_t{6}},
    {" S&even ", ItemReturn, uint16_t{7}},
    {" &Eight ", ItemReturn, uint16_t{8}},
};
// clang-format on

class LongMenu : public Menus {
 protected:
  void SetUp() override {
    Menus::SetUp();
    Long = {nullptr, 0, 0, 0, 4, 9, LongItems};
  }
  // One key as MenuRun takes it, with the keys it queues.
  void Press(uint16_t key, bool& all) {
    // MenuKey can push more keys, and the move is complete only once those are handled too.
    MenuKey(Long, key, all);
    while (KeyStack.top >= 0 && KeyAvailable() != 0) MenuKey(Long, ReadKey(), all);
  }
  Menu Long;
};

// Down goes from item 0 to 1, over 2 to 3, and over 4 to 5. End and four Ups visit 8, 7, 6, 5 and,
// over 4, item 3. Seven and Eight both have "e" marked, and Seven comes first in the table.
TEST_F(LongMenu, SkippedItemsArePassedOverAndTheirHotkeysIgnored) {
  const KeyCase cases[] = {
      {"Down over the separator", {0x5000, 0x5000, BiosEnter}, 3},
      {"Down over two skipped items", {0x5000, 0x5000, 0x5000, BiosEnter}, 5},
      {"Up over them", {0x4F00, 0x4800, 0x4800, 0x4800, 0x4800, BiosEnter}, 3},
      {"a greyed item is still chosen", {Char('t')}, 2},
      {"a skipped item's hotkey does nothing", {Char('f'), BiosEnter}, 1},
      {"the first of two equal hotkeys wins", {Char('e')}, 7},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.what);
    Long.current = Long.first = 0;
    {
      palmtop::SessionLock lock(session());
      for (uint16_t k : c.keys) palmtop::PostKey(session(), k, 0);
    }
    EXPECT_EQ(MenuRun(Long, 100, 20), c.result);
    EXPECT_EQ(Pending(), 0);
  }
}

TEST_F(LongMenu, ScrollMarksShowOnlyWhileItemsAreHidden) {
  MenuOpenWindow(Long, 100, 20);
  ASSERT_NE(Long.window, nullptr);
  // Widest item " S&even " (7 shown characters) is 70 + 4 + 40 = 114; the
  // mark column adds 9; heights 17, 17, 5, 17.
  EXPECT_EQ(Long.window->x2 - Long.window->x1 + 1, 114 + 9 + 2);
  EXPECT_EQ(Long.window->y2 - Long.window->y1 + 1, 56 + 2);
  // The mark column is the last 9 pixels of the client area: the rule at xr, then the 8-pixel mark
  // from xr + 1.
  const int xr = Long.window->clientX + Long.window->clientWidth - 1 - 8;
  // Compares 8 by 8 screen pixels with the image's rows, one byte each from index 8 on, the
  // highest bit leftmost.
  auto markAt = [&](int x, int y, const std::array<uint8_t, 16>& image) {
    for (int row = 0; row < 8; ++row)
      for (int col = 0; col < 8; ++col)
        if (Pixel(x + col, y + row) !=
            (((image[8 + static_cast<std::size_t>(row)] >> (7 - col)) & 1) != 0))
          return false;
    return true;
  };
  MenuDrawAll(Long);
  MenuRect top = MenuItemRect(Long, 0);
  MenuRect bottom = MenuItemRect(Long, 3);
  EXPECT_FALSE(markAt(xr + 1, top.y1, MoreAboveImage)) << "nothing hidden above";
  EXPECT_TRUE(markAt(xr + 1, bottom.y2 - 7, MoreBelowImage));
  EXPECT_TRUE(Pixel(xr, MenuItemRect(Long, 1).y1 + 8)) << "the mark column is ruled off";
  EXPECT_FALSE(Pixel(xr, top.y1 + 8)) << "in white on the selected item";

  bool all = false;
  // The moves go from 0 to 1, 3, 5 and 6. With four items in view and 6 as the last one shown, the
  // view starts at 3.
  for (int i = 0; i < 4; ++i) Press(0x5000, all);  // to " &Six ", past the skipped items
  EXPECT_EQ(Long.current, 6);
  EXPECT_EQ(Long.first, 3);
  MenuDrawAll(Long);
  top = MenuItemRect(Long, 3);
  bottom = MenuItemRect(Long, 6);
  EXPECT_TRUE(markAt(xr + 1, top.y1, MoreAboveImage));
  EXPECT_TRUE(markAt(xr + 1, bottom.y2 - 7, MoreBelowImage));

  // End selects item 8, and the last four of nine items start at 9 - 4 = 5.
  MenuKey(Long, 0x4F00, all);
  EXPECT_TRUE(all) << "End scrolled the view";
  EXPECT_EQ(Long.first, 5);
  MenuDrawAll(Long);
  bottom = MenuItemRect(Long, 8);
  EXPECT_FALSE(markAt(xr + 1, bottom.y2 - 7, MoreBelowImage)) << "nothing hidden below";
  EXPECT_TRUE(markAt(xr + 1, MenuItemRect(Long, 5).y1, MoreAboveImage));
  WindowClose(Long.window);
  Long.window = nullptr;
}

TEST_F(LongMenu, GreyedItemsAreHalfToned) {
  Clear();
  MenuOpenWindow(Long, 100, 20);
  MenuDrawItem(Long, 1, false);
  // The half-tone is indexed by screen position, not by the offset within the item. The 9 columns
  // of the mark column are left out of the checks.
  const MenuRect r = MenuItemRect(Long, 1);
  // Unselected: the text's ink is cleared where the half-tone has a bit.
  for (int y = r.y1; y <= r.y2; ++y)
    for (int x = r.x1; x <= r.x2 - 9; ++x)
      if (((HalfTone[static_cast<std::size_t>(y % 8)] >> (7 - x % 8)) & 1) != 0) {
        ASSERT_FALSE(Pixel(x, y));
      }
  // Some ink must remain, or an item drawn without its text would pass the loop above.
  EXPECT_GT(Ink(r.x1, r.y1, r.x2 - 9, r.y2), 0);
  MenuDrawItem(Long, 1, true);
  // Selected: white text on ink, inked again where the half-tone has a bit.
  for (int y = r.y1; y <= r.y2; ++y)
    for (int x = r.x1; x <= r.x2 - 9; ++x)
      if (((HalfTone[static_cast<std::size_t>(y % 8)] >> (7 - x % 8)) & 1) != 0) {
        ASSERT_TRUE(Pixel(x, y));
      }
  WindowClose(Long.window);
  Long.window = nullptr;
}

Menu* CalledWith = nullptr;
// Records the menu it gets, so the test can tell that the running menu itself was passed on.
int16_t CallItem(Menu& menu) {
  CalledWith = &menu;
  return 77;
}

TEST_F(Menus, AnItemCallAnswersTheFunctionsResult) {
  const MenuItem items[] = {
      {" &Call ", ItemCall, MenuCallProc{CallItem}},
      {" &Odd ", 5, uint16_t{9}},              // an action of no meaning
      {" &Wrong ", ItemSubmenu, uint16_t{9}},  // a value that is no pull-down
  };
  Menu m{nullptr, 0, 0, 0, 3, 3, items};
  Keys({BiosEnter});
  EXPECT_EQ(MenuRun(m, 10, 10), 77);
  EXPECT_EQ(CalledWith, &m);
  // Esc is still read after both hotkeys, so the menu stayed open after each of the two items.
  Keys({Char('o'), Char('w'), BiosEsc});
  EXPECT_EQ(MenuRun(m, 10, 10), -1) << "neither item ends the menu";
}

TEST_F(Menus, ImagesAndSeparatorsTakeTheirOwnSizes) {
  const MenuItem items[] = {
      {"&A", ItemReturn, uint16_t{1}},
      {nullptr, ItemSeparator | ItemSkip, uint16_t{0}},
      {nullptr, ItemImage | ItemReturn, uint16_t{2}, MoreAboveImage},
  };
  Menu bar{nullptr, MenuHorizontal, 0, 0, 3, 3, items};
  // One shown character takes 10, then 4, then 10 on each side. A separator takes 5 pixels along
  // the menu's direction and 0 across it, and an image its own 8 by 8.
  EXPECT_EQ(MenuItemSize(bar, 0).w, 10 + 4 + 20);
  EXPECT_EQ(MenuItemSize(bar, 1).w, 5);
  EXPECT_EQ(MenuItemSize(bar, 1).h, 0);
  EXPECT_EQ(MenuItemSize(bar, 2).w, 8);
  EXPECT_EQ(MenuItemSize(bar, 2).h, 8);
  Menu down{nullptr, 0, 0, 0, 3, 3, items};
  EXPECT_EQ(MenuItemSize(down, 1).h, 5);
  EXPECT_EQ(MenuItemSize(down, 1).w, 0);
  Keys({0x4D00, BiosEnter});
  EXPECT_EQ(MenuRun(bar, 300, 100), 2) << "Right passes over the separator";
  // The bar still has the image selected from the run before, so one Left crosses the separator
  // back to the first item.
  Keys({0x4B00, BiosEnter});
  EXPECT_EQ(MenuRun(bar, 300, 100), 1) << "and so does Left";
}

TEST_F(Menus, AWindowThatWouldLeaveTheScreenIsMovedBack) {
  MenuOpenWindow(File, 600, 190);
  ASSERT_NE(File.window, nullptr);
  // With its frame File is 166 by 104, so from (468, 92) it ends at (633, 195), inside the 640 by
  // 200 screen.
  EXPECT_EQ(File.window->x1, 632 - 164);
  EXPECT_EQ(File.window->y1, 194 - 102);
  WindowClose(File.window);
  File.window = nullptr;
}

}  // namespace
