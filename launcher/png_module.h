#pragma once
// PNG screenshots are written by a module of their own, loaded with the first
// of them, so that a run that takes none never loads libpng and zlib. The
// module uses the launcher's C library (and so its FILE), not its C++
// runtime: nothing allocated on one side is freed on the other.

#include <cstdio>
#include <span>

#include "palmtop/screen.h"

namespace palmtop {

struct PngModule {
  // Writes the picture to the open file as a one-bit greyscale PNG; false and
  // a one-line reason (cut to the buffer) when libpng fails. Says nothing on
  // standard error itself.
  bool (*write)(std::FILE* file, const Framebuffer& picture, std::span<char> reason);
};

// The module's one exported symbol: extern "C" const PngModule* NAME().
constexpr const char* PngModuleEntry = "palmtop_png_module";
constexpr const char* PngModuleFile = "palmtop-png.so";

}  // namespace palmtop
