#pragma once
// The gallery's modal screens, each a window over the grid that waits for
// one key, which it consumes, and then closes, restoring what lay beneath.

#include <array>
#include <string>
#include <string_view>

#include "kit/bars/bars.h"

// Under the about and location screens.
extern const KeyLabels PressAnyKeyLabels;
extern const std::array<const char*, 10> GalleryHelpLines;

// F1: the ten help lines, left-aligned, the widest centred on the screen.
void ShowGalleryHelp();
// Shift+F1 and the menu's About: the about picture.
void ShowGalleryAbout();
// F6: the full path of the icon under the cursor in Font16x12. A path too
// wide for the screen (more than 38 characters) is shortened in the middle
// so that the window stays on the screen: the drive and first directory,
// "\...", and as many whole trailing directories as fit before the file
// name, as in C:\ICONS\...\DDDDDDDD\Longname.icn; a path whose names are
// too long even so keeps the characters of both ends around "...".
void ShowLocation();

// The path as the location window shows it.
std::string LocationText(std::string_view path);
