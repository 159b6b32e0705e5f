#pragma once
// The about screen's picture: a one-bit image in the graphics service's
// layout, 501 x 158 pixels (header words 1, 1, 501, 158, then 158 rows of
// 63 bytes). Made by gallery/about_picture.py; the art is
// gallery/about_picture.txt.

#include <array>
#include <cstddef>
#include <cstdint>

constexpr int16_t AboutPictureWidth = 501;
constexpr int16_t AboutPictureHeight = 158;
constexpr std::size_t AboutPictureBytes = 8 + AboutPictureHeight * ((AboutPictureWidth + 7) / 8);
static_assert(AboutPictureBytes == 9962);

extern const std::array<uint8_t, AboutPictureBytes> AboutPicture;
