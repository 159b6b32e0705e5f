#pragma once
// The gallery's modal screens; each waits for one key, which it consumes.

// F1.
void ShowGalleryHelp();
// Shift+F1 and the menu's About.
void ShowGalleryAbout();
// F6: the full path of the icon under the cursor.
void ShowLocation();
