#pragma once
// File selection and directory browsing.

#include <string_view>

namespace looksee {

// The "Open file" (wantDirectory 0) or "Browse directory" (1) dialog and what
// follows it.
void SelectPath(int wantDirectory);
// 1 directory, 0 file, -1 missing (after a "No such file or directory" notice).
int PathKind(std::string_view path);
void StartBrowse();
void NextBrowse();
// Erases the hint, shows MainKeys, empties BrowseFile, greys Next and End.
void EndBrowse();

}  // namespace looksee
