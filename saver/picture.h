#pragma once
// The picture being cut: its pixels as read, the one-bit picture made from
// them by the chosen rule, and the 44 x 32 frame over it.

#include <cstddef>
#include <cstdint>
#include <span>

#include "icons/ink.h"
#include "icons/palmtop_icon.h"
#include "icons/picture.h"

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

// How colours become black or white: the icon layer's own rule (a level
// chosen for the picture), its threshold and its dither.
constexpr int16_t RuleLook = icons::InkLook;
constexpr int16_t RuleThreshold = icons::InkThreshold;
constexpr int16_t RuleDiffusion = icons::InkDither;
// F4 goes through them in this order, and back to the first.
int16_t NextRule(int16_t rule);
// Under the threshold, luminance below it is black; F5 and F6 move it.
constexpr int16_t ThresholdDefault = icons::DefaultThreshold;
constexpr int16_t ThresholdStep = 16;
constexpr int16_t ThresholdLowest = 16;
constexpr int16_t ThresholdHighest = 240;

struct SaverPicture {
  int32_t width = 0;
  int32_t height = 0;
  icons::RgbaImage image;  // as read
  icons::BitImage ink;     // by the rule; transparent parts white
  // The reader's records live on the host's heap; a block of their size is
  // held from the programs' heap for as long as the picture is open, so that
  // --heap limits the pictures as the palmtop's memory would.
  HeapBlock held;
  int16_t rule = RuleLook;
  int16_t threshold = ThresholdDefault;
  int32_t frameX = 0;  // the frame's top left pixel in the picture
  int32_t frameY = 0;
  // The one-bit picture reduced for the view, kept until the scale or the
  // ink changes (0: none made).
  icons::BitImage reduced;
  int32_t reducedScale = 0;
};

// The bytes `held` stands for: the RGBA pixels and one byte of ink each.
std::size_t HeldBytes(int32_t width, int32_t height);
// Makes `picture.ink` from `picture.image` by its rule and threshold.
void MakeOneBit(SaverPicture& picture);
// True when pixel (x, y) of the one-bit picture is black; outside, white.
bool InkAt(const SaverPicture& picture, int32_t x, int32_t y);
// The framed 44 x 32 part as an icon; what lies beyond the picture is white.
icons::PalmtopImage CutIcon(const SaverPicture& picture);
// Moves the frame by (dx, dy), kept over the picture (at 0 where the picture
// is smaller than the frame).
void MoveFrame(SaverPicture& picture, int32_t dx, int32_t dy);
// `ink` reduced `scale` times each way (the last block of a row or column
// may be narrower): each pixel stands for a block of scale x scale pixels,
// and its darkness, the block's share of ink, is diffused as the dither
// diffuses grey (7/16 right, 3/16, 5/16, 1/16 below), so that solid parts
// stay solid, white stays white and a dithered grey keeps its tone; a block
// a thin line crosses (at least `scale` ink pixels, twice as dark as the
// blocks round it on average) is ink, so that lines stay lines.
icons::BitImage ReduceInk(const icons::BitImage& ink, int32_t scale);
// The one-bit picture at `scale` (1: `ink` itself), made once per scale.
const icons::BitImage& ShownInk(SaverPicture& picture, int32_t scale);
// Moves the threshold by `steps` steps within its bounds.
void MoveThreshold(SaverPicture& picture, int steps);
