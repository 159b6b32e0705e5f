#pragma once
// The clipboard's text between the palmtop and the desktop: the palmtop's is
// code page 437 with CR LF line ends, as its fonts draw it; the desktop's is
// UTF-8 with LF.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace palmtop {

// Palmtop bytes to desktop text. A 0 byte ends the text (the desktop's
// clipboard holds C strings).
std::string ToDesktop(std::span<const uint8_t> text);

// Desktop text to palmtop bytes, cut to the clipboard's capacity at a
// character, never inside a CR LF; characters code page 437 lacks become '?',
// and malformed UTF-8 too.
std::string ToPalmtop(std::string_view desktop);

}  // namespace palmtop
