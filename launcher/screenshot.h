#pragma once
// Screenshots of the palmtop's screen: 640 x 200, ink black on white, as a
// PNG or a binary PBM (P4), chosen by the file's suffix.

#include <string>

#include "palmtop/screen.h"

namespace palmtop {

bool IsScreenshotName(const std::string& path);
// Writes the picture; false and a message when the file cannot be written.
// A PNG is written by the PNG module (png_module.h), loaded from beside the
// launcher with the first one; a PBM by this library itself.
bool WriteScreenshot(const std::string& path, const Framebuffer& picture, std::string& error);

}  // namespace palmtop
