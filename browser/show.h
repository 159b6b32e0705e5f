#pragma once
// Reading icon files for the browser and showing an icon on the main screen.
// The formats and the colour rule are the icons layer's; this file opens the
// files through DOS, hands their bytes in and shows the answer.

#include <string_view>

#include "browser/state.h"
#include "icons/colour_rule.h"
#include "icons/palmtop_icon.h"

namespace looksee {

using PalmtopImage = icons::PalmtopImage;

// Reads, checks and shows a palmtop icon file: 0 shown, -1 refused after a
// notice ("File does not exist", "Invalid icon file size", "Invalid icon
// file"). The path's name part is put in capitals in place by ShowIcon.
int LoadPalmtopIcon(PathBuffer& path);
// Reads a Windows icon file and converts it under the present colour options
// into `image`: 0, or -1 after a notice ("No such file or directory",
// "Invalid icon file size", "Invalid icon file"), `image` then unchanged.
// Shows nothing.
int ConvertWindowsIcon(PalmtopImage& image, std::string_view path);
// Shows the image with its name and kind, and records the path in CurrentIcon;
// the path's name part is put in capitals in place. Leaves Font10x11 and rule
// 8 set.
void ShowIcon(const PalmtopImage& image, PathBuffer& path);
// The text after the last backslash or slash (DOS takes both), or the whole
// path.
std::string_view BaseName(std::string_view path);
// The frame (27, 97)-(76, 134) and the image at (30, 100).
void ShowActualSize(const PalmtopImage& image);

// The colour options of the present run, as the icons layer takes them.
icons::ConversionOptions CurrentConversionOptions();

}  // namespace looksee
