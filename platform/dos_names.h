#pragma once
// The DOS 8.3 name rule, once for every layer: the drives show a host name
// only when it passes, the programs refuse to create others, and the batch
// tools warn about an output the palmtop would not list. A pure function of
// the name's bytes, with no machine behind it, so that the virtual palmtop
// below this seam and the programs and tools above it share it.

#include <cstddef>
#include <string_view>

namespace platform::dos {

constexpr std::size_t NameBaseLength = 8;
constexpr std::size_t NameExtensionLength = 3;
// Besides the control characters, DEL and every byte above it.
constexpr std::string_view NameForbidden = "*?/\\:\"<>|+=;,[].";

// True for a byte DOS takes in a name: printable ASCII (the blank included)
// other than NameForbidden.
bool IsNameCharacter(char c);

// A valid 8.3 name: 1 to 8 name characters, optionally a dot and 1 to 3 more.
// So a name beginning with "." (hidden), one ending in a dot, and one with a
// byte outside ASCII ("Bäume.ICN") are not valid.
bool IsValidName(std::string_view name);

}  // namespace platform::dos
