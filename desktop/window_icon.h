#pragma once
// The application's icon for the window (_NET_WM_ICON), made by the build
// from the same artwork as the desktop's icons. For SDL:
//   SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(pixels.data()),
//       WindowIconSize, WindowIconSize, 32, WindowIconSize * 4,
//       SDL_PIXELFORMAT_RGBA32), then SDL_SetWindowIcon.
// Library: desktop_window_icon (no dependencies, position-independent).

#include <cstdint>
#include <span>

namespace desktop {

constexpr int WindowIconSize = 64;

// WindowIconSize x WindowIconSize pixels, 4 bytes each (red, green, blue,
// alpha, not premultiplied), rows top first.
std::span<const uint8_t> WindowIconRgba();

}  // namespace desktop
