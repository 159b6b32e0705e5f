// The gallery's menu tree in the test's own process: the records as the
// gallery declares them, the geometry of the bar and the File pull-down,
// and every command reached through the menu.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gallery/commands.h"
#include "gallery_session.h"
#include "kit/graphics/graphics.h"
#include "kit/keys/keys.h"
#include "kit/windows/ui_session.h"

namespace {

using kittest::DriveProgram;
using kittest::SameScreen;
using palmtop::Framebuffer;

// Compares the gallery's menu records with a table, then runs GalleryMenu on queued keys and
// checks the code it answers and the pixels it draws. The menus are global objects shared by the
// tests, so SetUp resets them before it scans and draws a grid of 12 icons. Choose serves the
// tests that need just the answer, and DriveProgram the one that needs the screen at each key.
class GalleryMenus : public gallerytest::GallerySession {
 protected:
  void SetUp() override {
    GallerySession::SetUp();
    session().launcher = 0x3FFFFFFF;
    ASSERT_EQ(KitStart(1), 1);
    // An earlier test's choice would otherwise stay highlighted, and the bar's first item would
    // not be the one that Enter opens.
    for (Menu* m : {&GalleryMenuBar, &GalleryFileMenu, &GalleryUtilitiesMenu, &GalleryHelpMenu})
      m->current = m->first = 0;
    Icons("ICONS", 12);
    Config("C:\\ICONS");
    ScanIcons();
    DrawGrid();
  }
  // Keys are queued first because GalleryMenu waits for them. The empty buffer afterwards shows
  // that the menu took each one and did not close early.
  int Choose(std::initializer_list<uint16_t> keys) {
    for (uint16_t k : keys) PostKey(k);
    const int r = GalleryMenu();
    EXPECT_EQ(session().keyboard.count, 0);
    return r;
  }
};

struct Expected {
  const char* text;
  uint16_t flags;
  // Compared for ItemReturn items; submenu rows carry a 0 that is not looked at.
  uint16_t code;
};

void ExpectItems(const Menu& m, uint16_t flags, const std::vector<Expected>& want) {
  EXPECT_EQ(m.flags, flags);
  EXPECT_EQ(m.count, static_cast<int16_t>(want.size()));
  EXPECT_EQ(m.visible, m.count);
  // Stops here on a wrong size, since the loop indexes m.items by the expected count.
  ASSERT_EQ(m.items.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_STREQ(m.items[i].text, want[i].text);
    EXPECT_EQ(m.items[i].flags, want[i].flags);
    if (want[i].flags == ItemReturn) {
      EXPECT_EQ(std::get<uint16_t>(m.items[i].value), want[i].code);
    }
  }
}

// An item's code is the BIOS code of the function key for the same command: 0x3C00 is F2 for New,
// 0x4400 is F10 for Quit and Exit, 0x5400 is Shift+F1 for About.
TEST_F(GalleryMenus, TheTreeIsTheGallerysTable) {
  ExpectItems(GalleryMenuBar, MenuHorizontal | MenuStretch,
              {{"&File", ItemSubmenu, 0},
               {"&Utilities", ItemSubmenu, 0},
               {"&Quit", ItemReturn, 0x4400},
               {"&Help", ItemSubmenu, 0}});
  EXPECT_EQ(std::get<Menu*>(GalleryMenuBar.items[0].value), &GalleryFileMenu);
  EXPECT_EQ(std::get<Menu*>(GalleryMenuBar.items[1].value), &GalleryUtilitiesMenu);
  EXPECT_EQ(std::get<Menu*>(GalleryMenuBar.items[3].value), &GalleryHelpMenu);
  ExpectItems(GalleryFileMenu, MenuSideSwitch,
              {{" &New ", ItemReturn, 0x3C00},
               {" &Edit ", ItemReturn, 0x3D00},
               {" &Delete ... ", ItemReturn, 0x3E00},
               {" &Rescan ", ItemReturn, 0x3F00},
               {" &Locate ", ItemReturn, 0x4000},
               {" E&xit ", ItemReturn, 0x4400}});
  ExpectItems(GalleryUtilitiesMenu, MenuSideSwitch,
              {{" &Looksee ", ItemReturn, 0x4100}, {" &Icon Saver ", ItemReturn, 0x4200}});
  ExpectItems(GalleryHelpMenu, MenuSideSwitch,
              {{" &Help ", ItemReturn, 0x3B00}, {" &About ", ItemReturn, 0x5400}});
}

TEST_F(GalleryMenus, EveryCommandIsReachedByItsMenuItem) {
  struct Row {
    std::initializer_list<uint16_t> keys;
    int code;
  };
  // A letter picks the item that has it after the ampersand. Quit sits on the bar itself, so "q"
  // alone answers, and Esc at the bar answers -1.
  const Row rows[] = {
      {{'f', 'n'}, 0x3C00}, {{'f', 'e'}, 0x3D00}, {{'f', 'd'}, 0x3E00}, {{'f', 'r'}, 0x3F00},
      {{'f', 'l'}, 0x4000}, {{'f', 'x'}, 0x4400}, {{'u', 'l'}, 0x4100}, {{'u', 'i'}, 0x4200},
      {{'h', 'h'}, 0x3B00}, {{'h', 'a'}, 0x5400}, {{'q'}, 0x4400},      {{0x011B}, -1},
  };
  for (const Row& row : rows) EXPECT_EQ(Choose(row.keys), row.code);
}

TEST_F(GalleryMenus, TheBarSpansTheScreenFileOpensBelowItAndTheGridComesBack) {
  const Framebuffer before = screen().pixels;
  // A shot is taken as each key is about to be read: the bar before Enter, the File menu before
  // the first Esc, the bar again before the second.
  const auto shots = DriveProgram(session(), [] { GalleryMenu(); }, {0x1C0D, 0x011B, 0x011B});
  ASSERT_EQ(shots.size(), 3u);
  const Framebuffer& bar = shots[0];
  const Framebuffer& file = shots[1];
  auto at = [](const Framebuffer& f, int x, int y) { return palmtop::PixelAt(f, x, y); };
  for (int x : {0, 300, 633}) {
    EXPECT_TRUE(at(bar, x, 10));
    EXPECT_TRUE(at(bar, x, 28));
  }
  EXPECT_TRUE(at(bar, 0, 20));
  EXPECT_TRUE(at(bar, 633, 20));
  for (int y = 11; y <= 27; ++y)
    for (int x = 1; x <= 10; ++x) ASSERT_TRUE(at(bar, x, y)) << "the selected File item";
  EXPECT_FALSE(at(bar, 66, 12)) << "Utilities is not selected";
  for (int x : {0, 80, 165}) {
    EXPECT_TRUE(at(file, x, 28));
    EXPECT_TRUE(at(file, x, 131));
  }
  EXPECT_TRUE(at(file, 0, 80));
  EXPECT_TRUE(at(file, 165, 80));
  for (int y = 29; y <= 45; ++y)
    for (int x = 1; x <= 20; ++x) ASSERT_TRUE(at(file, x, y)) << "the selected New item";
  EXPECT_FALSE(at(file, 10, 50)) << "Edit is not selected";
  // The pull-down's last column is 165 and its shadow reaches 171, so from column 173 on the bar
  // and grid must be untouched.
  EXPECT_TRUE(SameScreen(file, bar, 166 + 7, 10, 639, 199)) << "the pull-down covers only its part";
  EXPECT_TRUE(SameScreen(shots[2], bar)) << "Esc closed the pull-down exactly";
  EXPECT_TRUE(SameScreen(screen().pixels, before));
}

}  // namespace
