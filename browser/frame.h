#pragma once
// The browser's frame: the title line, the key bar and the notice window,
// which every command uses. It calls no command.

#include <string_view>

namespace looksee {

// Title "ERROR" (or another, possibly empty), two lines, "Press any key to
// continue."; waits for a key and restores the screen. Uses window slot 1,
// which the caller must not have open.
void NoticeBox(std::string_view title, std::string_view line1, std::string_view line2);
// The title field, CurrentDir (cut to 50), spaces up to 81 characters.
void DrawTitleLine();
// Sets the Convert label and the File menu's Convert item from PalmtopMode,
// then draws `keys`.
void ShowKeyBar(std::string_view keys);

}  // namespace looksee
