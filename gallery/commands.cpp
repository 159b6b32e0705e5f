/*
 * Holds the gallery's menu tree as tables, runs it, and carries out the delete command. The bar's
 * entries point at the pull-downs, whose items hand a key code back through GalleryMenu to the key
 * loop for dispatch. Deleting works on the shared cursor index and icon list.
 */
#include "gallery/commands.h"

#include "gallery/grid.h"
#include "gallery/scan.h"
#include "gallery/state.h"
#include "kit/dialogs/query.h"
#include "kit/keys/keys.h"
#include "platform/dos.h"

namespace {

// clang-format off
const MenuItem FileItems[] = {
    {" &New ",        ItemReturn, uint16_t{KeyF2}},
    {" &Edit ",       ItemReturn, uint16_t{KeyF3}},
    {" &Delete ... ", ItemReturn, uint16_t{KeyF4}},
    {" &Rescan ",     ItemReturn, uint16_t{KeyF5}},
    {" &Locate ",     ItemReturn, uint16_t{KeyF6}},
    {" E&xit ",       ItemReturn, uint16_t{KeyF10}},
};
const MenuItem UtilitiesItems[] = {
    {" &Looksee ",    ItemReturn, uint16_t{KeyF7}},
    {" &Icon Saver ", ItemReturn, uint16_t{KeyF8}},
};
const MenuItem HelpItems[] = {
    {" &Help ",       ItemReturn, uint16_t{KeyF1}},
    {" &About ",      ItemReturn, uint16_t{KeyShiftF1}},
};
const MenuItem BarItems[] = {
    {"&File",         ItemSubmenu, &GalleryFileMenu},
    {"&Utilities",    ItemSubmenu, &GalleryUtilitiesMenu},
    {"&Quit",         ItemReturn,  uint16_t{KeyF10}},
    {"&Help",         ItemSubmenu, &GalleryHelpMenu},
};
// clang-format on

}  // namespace

constinit Menu GalleryFileMenu = MenuOfAll(MenuSideSwitch, FileItems);
constinit Menu GalleryUtilitiesMenu = MenuOfAll(MenuSideSwitch, UtilitiesItems);
constinit Menu GalleryHelpMenu = MenuOfAll(MenuSideSwitch, HelpItems);
constinit Menu GalleryMenuBar = MenuOfAll(MenuHorizontal | MenuStretch, BarItems);

void GalleryDelete() {
  if (CursorIndex < 0 || CursorIndex >= IconCount) return;
  if (AskYesNo("Delete Icon ?") == 0) return;
  // The path is taken from the list before the rescan rebuilds that list.
  platform::dos::Delete(IconList[static_cast<std::size_t>(CursorIndex)]);
  RescanIcons();
  DrawGrid();
}

int GalleryMenu() {
  const int16_t result = MenuRun(GalleryMenuBar, GalleryMenuX, GalleryMenuY);
  // A key code of 0x8000 or more is negative as int16_t; the cast to uint16_t restores it, so
  // 0x8500 comes back as 34048, not -31488, and cannot be mistaken for -1.
  return result == MenuLeft ? -1 : static_cast<uint16_t>(result);
}
