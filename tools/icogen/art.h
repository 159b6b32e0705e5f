#pragma once
// Text art of a 32 x 32 Windows icon: 32 lines of 32 characters, each a
// palette digit 0-9 or A-F (either case) or "." for a transparent pixel.

#include <string>
#include <string_view>

#include "icons/windows_icon.h"

namespace icogen {

// The pixels of `text`, or an error message naming the first bad line.
// Transparent pixels get colour 0 underneath, as icon painters store them.
bool ParseArt(std::string_view text, icons::WindowsPixels& pixels, std::string& error);

// The DOS file name for an art file's stem: capitals, at most 8 characters,
// ".ICO"; empty when the stem holds a character DOS names cannot.
std::string IconFileName(std::string_view stem);

}  // namespace icogen
