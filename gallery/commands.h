#pragma once
// Gallery commands that rest on the kit's dialogs and menus, and the
// gallery's menu tree. Every menu item answers the key code of its function
// key, so a menu choice takes the same path through the dispatch as its key.

#include "kit/menus/menus.h"

// The bar (horizontal, stretched) and its three pull-downs (side switch).
extern Menu GalleryMenuBar;
extern Menu GalleryFileMenu;
extern Menu GalleryUtilitiesMenu;
extern Menu GalleryHelpMenu;

// The menu bar opens just below the top bar.
constexpr int16_t GalleryMenuX = 0;
constexpr int16_t GalleryMenuY = 10;

// F4 and Del: asks "Delete Icon ?" and on yes deletes the icon under the
// cursor (a refused delete is not reported), rescans and redraws the grid.
// Deleting the last icon ends the program with "No icons found".
void GalleryDelete();
// MENU and Alt+F10: runs the menu bar; answers the chosen command's key
// code, or -1 when the bar was left with Esc.
int GalleryMenu();
