#include "saver/picture.h"

#include <algorithm>
#include <utility>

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

std::size_t HeldBytes(int32_t width, int32_t height) {
  return static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
         (sizeof(icons::RgbaPixel) + 1);
}

int16_t NextRule(int16_t rule) {
  switch (rule) {
    case RuleLook:
      return RuleThreshold;
    case RuleThreshold:
      return RuleDiffusion;
    default:
      return RuleLook;
  }
}

void MakeOneBit(SaverPicture& picture) {
  if (picture.rule == RuleLook) {
    picture.ink = icons::LookImage(picture.image, picture.image.width, picture.image.height,
                                   icons::ConversionOptions{});
    return;
  }
  const icons::InkRule rule{picture.rule, static_cast<uint8_t>(picture.threshold)};
  picture.ink = icons::InkImage(picture.image, rule, icons::ConversionOptions{});
}

bool InkAt(const SaverPicture& picture, int32_t x, int32_t y) {
  if (x < 0 || y < 0 || x >= picture.ink.width || y >= picture.ink.height) return false;
  return picture.ink.At(x, y);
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
