#pragma once
// Reading icon files for the browser and showing an icon on the main screen.
// (First version: the icon layer's readers arrive with the icon work.)

#include <array>
#include <cstdint>
#include <string_view>

#include "browser/state.h"

namespace looksee {

// The 200 bytes of a 44 x 32 palmtop icon: header, then 32 rows of 6 bytes.
using PalmtopImage = std::array<uint8_t, 200>;

// Reads, checks and shows a palmtop icon file: 0 shown, -1 refused after a
// notice. `path` is put in capitals in place by ShowIcon.
int LoadPalmtopIcon(PathBuffer& path);
// Reads and converts a Windows icon file into `image`: 0, or -1 after a notice.
int ConvertWindowsIcon(PalmtopImage& image, std::string_view path);
// Shows the image with its name and kind, and records the path in CurrentIcon;
// the path's name part is put in capitals in place.
void ShowIcon(const PalmtopImage& image, PathBuffer& path);
// The text after the last backslash, or the whole path.
std::string_view BaseName(std::string_view path);
void ShowActualSize(const PalmtopImage& image);

}  // namespace looksee
