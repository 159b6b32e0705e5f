#pragma once
// The Colours dialog.

#include <string_view>

namespace looksee {

// Runs the dialog and applies its result; `restoreKeys` is the bar shown again
// when it closes.
void ColourOptions(std::string_view restoreKeys);

}  // namespace looksee
