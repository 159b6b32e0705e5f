#pragma once
// The browser's command loop: start-up and the dispatch of command codes.
// The commands it calls reach the frame through browser/frame.h, never this.

#include <cstdint>

namespace looksee {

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
