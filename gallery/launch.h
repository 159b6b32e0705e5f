#pragma once
// Outside tools started from the gallery: the icon editor, the icon browser
// and the icon saver. Each takes the 16,008-byte screen-save block, checks
// that its configured program file exists under exactly that name, saves the
// screen, runs the program in the same session and waits, enters graphics
// mode again and puts the screen back. No shell is involved; a missing
// program, a directory, or no room for the block makes the key do nothing.
// Each says whether the program was started: only then does the loop rescan
// and draw the whole grid again.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// A 640 x 200 screen in the service's image layout.
constexpr std::size_t ScreenSaveBytes = 16008;

// Enter/F3 with `newIcon` 0: the editor ("IconEdit", default
// d:\bin\icn200lx.exe) gets the icon under the cursor as argument 1, as one
// argument even when its path holds blanks. F2 with 1: no argument.
bool RunEditor(int newIcon);
// F7: "IconBrowse" with the pieces of "BrowsePath" as its arguments.
bool RunBrowser();
// F8: "IconSaver", no arguments.
bool RunSaver();

// The text split at blanks and tabs as a DOS command line is, without any
// quoting: empty pieces are dropped.
std::vector<std::string> SplitAtBlanks(std::string_view text);
