#pragma once
// File selection and directory browsing.

#include <string_view>

#include "browser/state.h"

namespace looksee {

// The "Open file" (wantDirectory 0) or "Browse directory" (1) dialog and what
// follows it.
void SelectPath(int wantDirectory);
// Shows a file as "Open file" does: a name ending in .ICO (any case) is a
// Windows icon, every other a palmtop icon; the view mode follows it.
void OpenIconFile(const PathBuffer& file);
// 1 directory, 0 file, -1 missing (after a "No such file or directory" notice).
int PathKind(std::string_view path);
void StartBrowse();
// Shows the armed file, or the notice of a file refused, and arms the one
// after it; after the last file the browse ends.
void NextBrowse();
// Erases the hint, shows MainKeys, empties BrowseFile, greys Next and End.
void EndBrowse();

}  // namespace looksee
