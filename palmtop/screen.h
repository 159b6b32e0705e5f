#pragma once
// The virtual palmtop's screen and the graphics service's state: what the
// software graphics service draws on. Plain data, kept in the shared session.

#include <array>
#include <cstddef>
#include <cstdint>

// Change serials: a futex on a Linux host, a plain count in a web page (the
// build picks palmtop/host/ or palmtop/web/).
#include "palmtop/change_serial.h"

namespace palmtop {

constexpr int ScreenWidth = 640;
constexpr int ScreenHeight = 200;
constexpr int ScreenStride = ScreenWidth / 8;
constexpr std::size_t FramebufferBytes = ScreenStride * ScreenHeight;

// Row-major, one bit per pixel, most significant bit leftmost, 1 = ink.
using Framebuffer = std::array<uint8_t, FramebufferBytes>;

constexpr uint8_t ModeText = 0x03;
constexpr uint8_t ModeGraphics = 0x06;

struct GraphicsState {
  uint8_t mode = ModeText;
  uint8_t colour = 1;
  uint8_t rule = 0;
  uint16_t lineType = 0xFFFF;
  std::array<uint8_t, 8> fillPattern{};
  uint16_t font = 0x0A0B;
  int16_t x = 0;
  int16_t y = 0;
};

// The graphics text cursor (INT 10h DCxxh): an overlay, never part of the
// framebuffer.
struct TextCursor {
  uint8_t shown = 0;  // a byte, set when not 0: any process may write it
  int16_t x = 0;
  int16_t y = 0;
};

struct Screen {
  Framebuffer pixels{};
  GraphicsState state;
  TextCursor cursor;
};

inline bool PixelAt(const Framebuffer& fb, int x, int y) {
  return (fb[static_cast<std::size_t>(y * ScreenStride + x / 8)] >> (7 - x % 8)) & 1;
}

}  // namespace palmtop
