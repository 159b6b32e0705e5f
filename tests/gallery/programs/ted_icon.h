#pragma once
// The icon that the test editor writes, known to the tests that check it.

#include <cstdint>
#include <string>

namespace tedtest {

// Name of the icon the editor creates when it is given no icon.
constexpr const char* NewIconPath = "C:\\ICONS\\ZNEW.ICN";

// A 44 x 32 palmtop icon of diagonal stripes, unlike the tests' own icons.
inline std::string EditedIcon() {
  std::string bytes = {1, 0, 1, 0, 44, 0, 32, 0};
  for (int y = 0; y < 32; ++y)
    for (int b = 0; b < 6; ++b) {
      uint8_t byte = static_cast<uint8_t>(0x81u >> (y % 8) | 0x81u << (8 - y % 8));
      if (b == 5) byte &= 0xF0;
      bytes.push_back(static_cast<char>(byte));
    }
  return bytes;
}

}  // namespace tedtest
