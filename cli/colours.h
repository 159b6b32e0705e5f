#pragma once
// The --colours option: which of the 16 Windows colours turn black.

#include <string>
#include <string_view>

#include "icons/colour_rule.h"

namespace cli {

// LIST is a comma-separated list of colour numbers (0 to 15) or names as the
// browser's Colours dialog shows them ("Black", "Dark grey"), in any case,
// with "-" or "_" for the blank and "gray" for "grey". The listed colours
// become the selected ones and no others; an empty LIST selects none. On a
// bad entry answers false with `error` naming it, and `table` is unchanged.
bool ParseColourList(std::string_view list, icons::ColourTable& table, std::string& error);

}  // namespace cli
