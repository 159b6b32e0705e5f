#pragma once
// The picture being cut: its grey levels as read, the one-bit picture made
// from them by the chosen rule, and the 44 x 32 frame over it. Both pixel
// arrays live on the programs' heap, so that --heap limits them as it would
// limit the palmtop's memory.

#include <cstddef>
#include <cstdint>
#include <span>

#include "icons/palmtop_icon.h"

// A block from the programs' heap, released when it goes.
class HeapBlock {
 public:
  HeapBlock() = default;
  explicit HeapBlock(std::size_t size);
  ~HeapBlock();
  HeapBlock(HeapBlock&& other) noexcept;
  HeapBlock& operator=(HeapBlock&& other) noexcept;
  HeapBlock(const HeapBlock&) = delete;
  HeapBlock& operator=(const HeapBlock&) = delete;
  bool ok() const { return data_ != nullptr; }
  std::span<uint8_t> bytes() const { return {data_, size_}; }

 private:
  uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
};

constexpr int32_t FrameWidth = icons::PalmtopWidth;
constexpr int32_t FrameHeight = icons::PalmtopHeight;
// The longest side taken: larger pictures are refused before any pixel is
// decoded, whatever the heap would allow.
constexpr int32_t PictureSideLimit = 8192;

// How grey becomes black or white.
constexpr int16_t RuleThreshold = 0;
constexpr int16_t RuleDiffusion = 1;
// Grey levels below the threshold are black; F5 and F6 move it by a step.
constexpr int16_t ThresholdDefault = 128;
constexpr int16_t ThresholdStep = 16;
constexpr int16_t ThresholdLowest = 16;
constexpr int16_t ThresholdHighest = 240;

struct SaverPicture {
  int32_t width = 0;
  int32_t height = 0;
  HeapBlock grey;  // width * height levels, 0 black to 255 white, rows top first
  HeapBlock ink;   // width * height, 1 for black
  int16_t rule = RuleDiffusion;
  int16_t threshold = ThresholdDefault;
  int32_t frameX = 0;  // the frame's top left pixel in the picture
  int32_t frameY = 0;
};

// Fills `picture.ink` from `picture.grey` by its rule and threshold.
void MakeOneBit(SaverPicture& picture);
// True when pixel (x, y) of the one-bit picture is black; outside, white.
bool InkAt(const SaverPicture& picture, int32_t x, int32_t y);
// The framed 44 x 32 part as an icon; what lies beyond the picture is white.
icons::PalmtopImage CutIcon(const SaverPicture& picture);
// Moves the frame by (dx, dy), kept over the picture (at 0 where the picture
// is smaller than the frame).
void MoveFrame(SaverPicture& picture, int32_t dx, int32_t dy);
// Moves the threshold by `steps` steps within its bounds.
void MoveThreshold(SaverPicture& picture, int steps);
