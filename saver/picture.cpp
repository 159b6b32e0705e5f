#include "saver/picture.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/heap.h"

HeapBlock::HeapBlock(std::size_t size)
    : data_(static_cast<uint8_t*>(platform::HeapAlloc(size))), size_(data_ != nullptr ? size : 0) {}

HeapBlock::~HeapBlock() {
  platform::HeapFree(data_);
}

HeapBlock::HeapBlock(HeapBlock&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

HeapBlock& HeapBlock::operator=(HeapBlock&& other) noexcept {
  if (this != &other) {
    platform::HeapFree(data_);
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

namespace {

std::size_t At(const SaverPicture& picture, int32_t x, int32_t y) {
  return static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width) +
         static_cast<std::size_t>(x);
}

}  // namespace

void MakeOneBit(SaverPicture& picture) {
  const std::span<const uint8_t> grey = picture.grey.bytes();
  const std::span<uint8_t> ink = picture.ink.bytes();
  const std::size_t count = At(picture, 0, picture.height);
  if (grey.size() < count || ink.size() < count) return;
  if (picture.rule == RuleThreshold) {
    for (std::size_t i = 0; i < count; ++i) ink[i] = grey[i] < picture.threshold ? 1 : 0;
    return;
  }
  // Floyd-Steinberg: each pixel's error goes 7/16 right, 3/16 below left,
  // 5/16 below, 1/16 below right; two rows of errors, one pixel of margin.
  const auto width = static_cast<std::size_t>(picture.width);
  std::vector<int32_t> here(width + 2, 0), below(width + 2, 0);
  for (int32_t y = 0; y < picture.height; ++y) {
    for (std::size_t x = 0; x < width; ++x) {
      // The threshold moves every level, so that it darkens or lightens
      // the dithered picture too.
      const int32_t level =
          grey[At(picture, 0, y) + x] + ThresholdDefault - picture.threshold + here[x + 1] / 16;
      const bool black = level < ThresholdDefault;
      ink[At(picture, 0, y) + x] = black ? 1 : 0;
      const int32_t error = level - (black ? 0 : 255);
      here[x + 2] += 7 * error;
      below[x] += 3 * error;
      below[x + 1] += 5 * error;
      below[x + 2] += error;
    }
    std::swap(here, below);
    std::fill(below.begin(), below.end(), 0);
  }
}

bool InkAt(const SaverPicture& picture, int32_t x, int32_t y) {
  if (x < 0 || y < 0 || x >= picture.width || y >= picture.height) return false;
  const std::span<const uint8_t> ink = picture.ink.bytes();
  const std::size_t at = At(picture, x, y);
  return at < ink.size() && ink[at] != 0;
}

icons::PalmtopImage CutIcon(const SaverPicture& picture) {
  icons::PalmtopImage icon = icons::BlankPalmtopImage();
  for (int y = 0; y < FrameHeight; ++y)
    for (int x = 0; x < FrameWidth; ++x)
      icons::SetPalmtopPixel(icon, x, y, InkAt(picture, picture.frameX + x, picture.frameY + y));
  return icon;
}

void MoveFrame(SaverPicture& picture, int32_t dx, int32_t dy) {
  const int32_t right = std::max(0, picture.width - FrameWidth);
  const int32_t bottom = std::max(0, picture.height - FrameHeight);
  picture.frameX = std::clamp(picture.frameX + dx, 0, right);
  picture.frameY = std::clamp(picture.frameY + dy, 0, bottom);
}

void MoveThreshold(SaverPicture& picture, int steps) {
  picture.threshold = static_cast<int16_t>(std::clamp(picture.threshold + steps * ThresholdStep,
                                                      int{ThresholdLowest}, int{ThresholdHighest}));
}
