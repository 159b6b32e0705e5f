#pragma once
// Gallery commands that rest on the kit's dialogs and menus.

// F4 and Del: asks "Delete Icon ?" and on yes deletes the icon under the
// cursor, rescans and redraws the grid.
void GalleryDelete();
// MENU and Alt+F10: runs the gallery's menu bar below the top bar; answers
// the chosen command's key code, or -1 when the bar was left with Esc.
int GalleryMenu();
