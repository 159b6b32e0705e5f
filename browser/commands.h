#pragma once
// The browser's frame and command loop: start-up, the title line, the key bar,
// the notice window and the dispatch of command codes.

#include <cstdint>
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
// Carries out one command code of MenuGetCommand; unknown codes are ignored.
void DoCommand(uint16_t code);

// The browser's menu bar and pull-downs, every item enabled.
void DefineMenus();

// Start-up up to the command loop: palmtop check, graphics mode, the bracket
// call, frame, about box, EndBrowse, the default directory, the title line.
void BrowserStart(int argc, const char* const* argv);
// BrowserStart, then the command loop; does not return.
[[noreturn]] void BrowserMain(int argc, const char* const* argv);

// Chooses CurrentDir from argument 1 or the program's own path.
void SetDefaultDirectory(int argc, const char* const* argv);

}  // namespace looksee
