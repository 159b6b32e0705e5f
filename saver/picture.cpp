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
  picture.reducedScale = 0;
  picture.reduced = icons::BitImage{};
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

icons::BitImage ReduceInk(const icons::BitImage& ink, int32_t scale) {
  icons::BitImage out;
  if (scale < 1 || ink.width <= 0 || ink.height <= 0) return out;
  out.width = (ink.width + scale - 1) / scale;
  out.height = (ink.height + scale - 1) / scale;
  out.black.assign(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height), 0);
  // Darkness 0..255 and the errors it leaves, one row ahead, with a cell of
  // room at each end so that no neighbour needs a test.
  const auto cells = static_cast<std::size_t>(out.width) + 2;
  std::vector<int32_t> here(cells, 0), below(cells, 0);
  for (int32_t by = 0; by < out.height; ++by) {
    const int32_t top = by * scale, bottom = std::min(ink.height, top + scale);
    for (int32_t bx = 0; bx < out.width; ++bx) {
      const int32_t left = bx * scale, right = std::min(ink.width, left + scale);
      int32_t count = 0;
      for (int32_t y = top; y < bottom; ++y)
        for (int32_t x = left; x < right; ++x) count += ink.At(x, y) ? 1 : 0;
      const int32_t area = (bottom - top) * (right - left);
      const auto cell = static_cast<std::size_t>(bx) + 1;
      const int32_t dark = count * 255 / area + here[cell];
      const bool black = dark >= 128;
      const int32_t error = dark - (black ? 255 : 0);
      out.black[static_cast<std::size_t>(by) * static_cast<std::size_t>(out.width) +
                static_cast<std::size_t>(bx)] = black ? 1 : 0;
      here[cell + 1] += error * 7 / 16;
      below[cell - 1] += error * 3 / 16;
      below[cell] += error * 5 / 16;
      below[cell + 1] += error / 16;
    }
    here.swap(below);
    std::fill(below.begin(), below.end(), 0);
  }
  return out;
}

const icons::BitImage& ShownInk(SaverPicture& picture, int32_t scale) {
  if (scale <= 1) return picture.ink;
  if (picture.reducedScale != scale) {
    picture.reduced = ReduceInk(picture.ink, scale);
    picture.reducedScale = scale;
  }
  return picture.reduced;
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
