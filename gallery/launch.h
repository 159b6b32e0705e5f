#pragma once
// Outside tools started from the gallery: the icon editor, the icon browser
// and the icon saver. Each saves the screen, runs the program, waits, enters
// graphics mode again and puts the screen back.

// Enter/F3 with `newIcon` 0 (the icon under the cursor), F2 with 1.
void RunEditor(int newIcon);
// F7.
void RunBrowser();
// F8.
void RunSaver();
