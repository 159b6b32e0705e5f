// The pull-down menu's state machine, driven by key scripts served as the
// launcher serves them, and by held keys put straight on the port.

#include <gtest/gtest.h>

#include "browser/commands.h"
#include "browser/screen/draw.h"
#include "browser/screen/menu.h"
#include "browser/screen/system.h"
#include "browser/screen/windows.h"
#include "browser/state.h"
#include "palmtop/keyboard.h"
#include "support/browser_test.h"

namespace looksee {
namespace {

using browsertest::Ink;
using browsertest::ScriptedSession;
using browsertest::TextShows;

class MenuTest : public testing::Test {
 protected:
  void SetUp() override {
    ScrEnterGraphics();
    ScrSelectFont(Font10x11);
    ScrSetFillMask(&HalfTone);
    DefineMenus();
    MenuReset();
    start = s.pixels();
  }
  void TearDown() override { MenuReset(); }

  uint16_t Command(const std::string& script) {
    uint16_t code = 0;
    s.Run(script, [&] { code = MenuGetCommand(MenuCount); });
    return code;
  }
  void ExpectClosed() {
    EXPECT_EQ(MenuState.barOpen, 0);
    EXPECT_EQ(MenuState.dropOpen, 0);
    EXPECT_FALSE(ScrWindowIsOpen(BarSlot));
    EXPECT_FALSE(ScrWindowIsOpen(DropSlot));
    EXPECT_EQ(s.pixels(), start) << "the menu left marks on the screen";
  }

  ScriptedSession s;
  palmtop::Framebuffer start{};
};

struct CommandCase {
  const char* script;
  uint16_t code;
};

TEST_F(MenuTest, ScriptsGiveTheirCommands) {
  const CommandCase cases[] = {
      {"MENU DOWN ENTER", 17},
      {"MENU ENTER DOWN ENTER", 18},
      {"MENU DOWN UP ENTER", 21},                        // Up wraps to the last item
      {"MENU DOWN DOWN DOWN DOWN DOWN DOWN ENTER", 17},  // Down wraps to the first
      {"MENU \"f\" \"x\"", 21},
      {"MENU DOWN \"c\"", 19},  // "&Convert" and "&Colours" share C: the first wins
      {"MENU DOWN \"C\"", 19},
      {"MENU \"c\" DOWN ENTER", 17},  // C is no title's letter
      {"MENU \"f\" \"c\"", 19},
      {"MENU \"b\" \"n\"", 34},
      {"MENU \"B\" \"E\"", 35},
      {"MENU \"h\" \"a\"", 66},
      {"MENU RIGHT RIGHT DOWN", 49},  // a menu without items is its own command
      {"MENU \"q\"", 49},
      {"MENU RIGHT RIGHT ENTER ENTER", 49},  // Enter opens it empty first
      {"MENU LEFT DOWN ENTER", 65},          // Left from File wraps to Help
      {"MENU LEFT RIGHT DOWN ENTER", 17},    // Right from Help wraps to File
      {"MENU DOWN RIGHT ENTER", 33},         // the pull-down follows
      {"MENU DOWN LEFT DOWN ENTER", 66},
      {"ALT DOWN ENTER", 17},            // Alt opens the bar as MENU does
      {"MENU \"z\" F1 DOWN ENTER", 17},  // keys the menu does not use are consumed
      {"MENU MENU DOWN ENTER", 17},      // MENU on an open bar does nothing
      {"MENU DOWN MENU \"d\"", 18},
      {"MENU 0x5043", 19},          // a Down carrying an item's letter counts in what it opens
      {"MENU DOWN 0x4D4E", 34},     // so does a Right
      {"MENU 0x1C51", 49},          // Enter carrying a title's letter: the letter wins
      {"MENU DOWN ALT ENTER", 17},  // Alt while the menu reads a key is not seen
      {"F1", 315},
      {"F10", 324},
      {"F7", 321},
      {"ENTER", 284},
      {"SPACE", 313},
      {"ESC", 257},  // Esc does not open the bar; it reaches the loop
      {"\"a\"", 256 + 0x1E},
      {"MENU ESC F2", 316},               // the menu's read takes Esc, the port closes the bar
      {"MENU DOWN ESC ESC F2", 316},      // one level per Esc
      {"MENU DOWN ESC ENTER ENTER", 17},  // after one Esc the bar is still open
      {"MENU RIGHT DOWN ESC RIGHT DOWN", 49},
  };
  for (const CommandCase& c : cases) {
    MenuReset();
    EXPECT_EQ(Command(c.script), c.code) << c.script;
    EXPECT_EQ(s.Overruns(), 0) << c.script;
    ExpectClosed();
  }
}

TEST_F(MenuTest, GreyedItemClosesTheMenuAndTheWaitGoesOn) {
  MenuSetGrey(FileMenu, 3, 1);
  EXPECT_EQ(Command("MENU DOWN \"c\" F5"), 319);
  ExpectClosed();
  EXPECT_EQ(Command("MENU DOWN DOWN DOWN ENTER F6"), 320);
  MenuSetGrey(FileMenu, 3, 0);
  EXPECT_EQ(Command("MENU DOWN \"c\""), 19);
}

TEST_F(MenuTest, BarAndPullDownShowTheirTexts) {
  MenuSetGrey(FileMenu, 3, 1);
  std::vector<browsertest::WaitSnapshot> waits =
      s.Run("MENU DOWN ENTER", [&] { MenuGetCommand(MenuCount); });
  ASSERT_EQ(waits.size(), 3u);  // the check that gets MENU, the bar's read, the pull-down's
  const palmtop::Framebuffer& bar = waits[1].pixels;
  EXPECT_TRUE(TextShows(Ink(bar), 10, 14, Font10x11, "File", true, 10));  // title 1 marked
  EXPECT_TRUE(TextShows(Ink(bar), 70, 14, Font10x11, "Browse  Quit  Help ", false, 10));
  // The hot letters are underlined.
  EXPECT_FALSE(palmtop::PixelAt(bar, 15, 24));  // File's, inverted with its title
  for (int x : {70, 150, 210}) EXPECT_TRUE(palmtop::PixelAt(bar, x + 5, 24)) << x;
  const palmtop::Framebuffer& drop = waits[2].pixels;
  EXPECT_TRUE(TextShows(Ink(drop), 20, 32, Font10x11, "Select file     F2", true, 10));
  EXPECT_TRUE(TextShows(Ink(drop), 20, 48, Font10x11, "Select dir      F3", false, 10));
  EXPECT_TRUE(TextShows(Ink(drop), 20, 80, Font10x11, "Colours         F9", false, 10));
  // The greyed item has half its glyph pixels cleared.
  EXPECT_FALSE(TextShows(Ink(drop), 20, 64, Font10x11, "Convert icon    F8", false, 10));
  // The pull-down under the first title starts at x 0.
  EXPECT_TRUE(palmtop::PixelAt(drop, 0, 60));
  EXPECT_TRUE(palmtop::PixelAt(drop, 220, 60));
}

TEST_F(MenuTest, PullDownPastTheRightEdgeMovesLeft) {
  DropItemTable items{};
  items[1][0] = "&Long item text here";  // 20 characters: 230 pixels wide
  MenuSetContents("&Aaaa                                        &Zzzz ", items);
  std::vector<browsertest::WaitSnapshot> waits =
      s.Run("MENU RIGHT DOWN ENTER", [&] { EXPECT_EQ(MenuGetCommand(2), 33); });
  ASSERT_GE(waits.size(), 4u);
  const palmtop::Framebuffer& drop = waits[3].pixels;
  EXPECT_TRUE(palmtop::PixelAt(drop, 632, 40));
  EXPECT_TRUE(palmtop::PixelAt(drop, 402, 40));
  EXPECT_FALSE(palmtop::PixelAt(drop, 401, 40));
  DefineMenus();
}

// Held keys put on the port directly, in each state of the machine.
class MenuPortTest : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    s.session().driver.scripted = false;
  }
  // One step with `port` held and `key` waiting (0: none).
  uint16_t Step(uint8_t port, uint16_t key = 0) {
    {
      palmtop::SessionLock lock(s.session());
      if (key != 0) palmtop::PostKey(s.session(), key, 0);
      if (port != 0) palmtop::PostPortOnly(s.session(), port);
    }
    return MenuPoll(MenuCount);
  }
  void OpenBar() { ASSERT_EQ(Step(0x7A, F7), MenuActive); }
  void OpenDrop() {
    OpenBar();
    ASSERT_EQ(Step(0, Down), MenuActive);
    ASSERT_EQ(MenuState.dropOpen, 1);
  }
  bool KeyLeft() {
    palmtop::SessionLock lock(s.session());
    return s.session().keyboard.count > 0;
  }
  static constexpr uint16_t F7 = 0x4100;  // not used by the menu
  static constexpr uint16_t Down = 0x5000;
  static constexpr uint16_t Esc = 0x011B;
};

TEST_F(MenuPortTest, ClosedBar) {
  EXPECT_EQ(Step(0x01, Esc), 0);  // Esc held: nothing opens
  EXPECT_EQ(MenuState.barOpen, 0);
  EXPECT_TRUE(KeyLeft());  // the Esc key is the command loop's
  uint16_t code = 0;
  s.Run("", [&] { code = MenuGetCommand(MenuCount); });
  EXPECT_EQ(code, 257);

  EXPECT_EQ(Step(0x38, F7), MenuActive);  // Alt opens the bar
  EXPECT_EQ(MenuState.barOpen, 1);
  EXPECT_EQ(MenuState.current, 1);
  MenuReset();
  EXPECT_EQ(Step(0x7A, F7), MenuActive);  // so does MENU
  EXPECT_EQ(MenuState.barOpen, 1);
  EXPECT_TRUE(ScrWindowIsOpen(BarSlot));
}

TEST_F(MenuPortTest, OpenBar) {
  OpenBar();
  EXPECT_EQ(Step(0x7A, F7), MenuActive);  // MENU again: no change
  EXPECT_EQ(MenuState.barOpen, 1);
  EXPECT_EQ(Step(0x38), 0);  // Alt closes a bar without a pull-down
  ExpectClosed();
  OpenBar();
  Step(0x01);  // Esc closes it too
  ExpectClosed();
  EXPECT_FALSE(KeyLeft());
}

TEST_F(MenuPortTest, OpenPullDown) {
  OpenDrop();
  EXPECT_EQ(Step(0x7A, F7), MenuActive);
  EXPECT_EQ(MenuState.dropOpen, 1);
  EXPECT_EQ(Step(0x38, F7), MenuActive);  // Alt does nothing with a pull-down open
  EXPECT_EQ(MenuState.dropOpen, 1);
  EXPECT_EQ(MenuState.barOpen, 1);
  EXPECT_EQ(Step(0x01, F7), MenuActive);  // Esc closes the pull-down only
  EXPECT_EQ(MenuState.dropOpen, 0);
  EXPECT_EQ(MenuState.barOpen, 1);
  EXPECT_FALSE(ScrWindowIsOpen(DropSlot));
  Step(0x01);
  ExpectClosed();
}

TEST_F(MenuPortTest, StepChoosingAGreyedItemAnswersZero) {
  MenuSetGrey(FileMenu, 3, 1);
  OpenDrop();
  Step(0, Down);
  Step(0, Down);
  EXPECT_EQ(MenuState.item, 3);
  EXPECT_EQ(Step(0, 0x1C0D), 0);
  ExpectClosed();
}

TEST_F(MenuPortTest, KeyThatTheReadPassesOverIsNotWaiting) {
  {
    palmtop::SessionLock lock(s.session());
    palmtop::PostKey(s.session(), 0xC800, 0);  // MENU's code, scan above 84h
  }
  EXPECT_FALSE(ScrKeyWaiting());
  {
    palmtop::SessionLock lock(s.session());
    palmtop::PostKey(s.session(), 0x3B00, 0);
  }
  EXPECT_TRUE(ScrKeyWaiting());
  EXPECT_EQ(ScrGetKey(), 0x3B00);
}

TEST_F(MenuPortTest, BarWithoutMemoryStaysClosed) {
  s.LimitHeap(2000);  // the bar needs 80 * 26 + 10 bytes
  EXPECT_EQ(Step(0x7A, F7), 0);
  ExpectClosed();
  EXPECT_TRUE(KeyLeft());  // no read: the key waits for the command loop
  EXPECT_EQ(Step(0x38), 0);
  ExpectClosed();
  s.session().heapLimit = -1;
}

TEST_F(MenuPortTest, PullDownWithoutMemoryLeavesTheBar) {
  s.LimitHeap(2090 + 1186 + 100);  // the bar and a small pull-down, not File's
  OpenBar();
  EXPECT_EQ(Step(0, Down), MenuActive);  // File's pull-down cannot open
  EXPECT_EQ(MenuState.dropOpen, 0);
  EXPECT_EQ(MenuState.barOpen, 1);
  EXPECT_EQ(Step(0, 0x4D00), MenuActive);  // Right to Browse
  EXPECT_EQ(Step(0, Down), MenuActive);    // Browse's fits
  EXPECT_EQ(MenuState.dropOpen, 1);
  EXPECT_EQ(Step(0, 0x4B00), MenuActive);  // Left: File's again cannot open
  EXPECT_EQ(MenuState.dropOpen, 0);
  EXPECT_EQ(MenuState.current, 1);
  Step(0x01);  // Esc closes the bar; no pull-down is closed that is not open
  ExpectClosed();
  s.session().heapLimit = -1;
}

TEST_F(MenuPortTest, QuitChosenEvenWithoutMemoryForItsEmptyPullDown) {
  s.LimitHeap(2090 + 100);
  OpenBar();
  Step(0, 0x4D00);
  Step(0, 0x4D00);
  EXPECT_EQ(Step(0, Down), 49);
  ExpectClosed();
  s.session().heapLimit = -1;
}

}  // namespace
}  // namespace looksee
