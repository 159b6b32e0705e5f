/*
 * Owns the heap blocks and makes everything derived from the open picture. MakeOneBit turns the
 * colour pixels into ink, which CutIcon copies from under the frame and ShownInk hands to the
 * view, reduced by ReduceInk when zoomed out. The reduced copy is cached in the picture and
 * dropped whenever MakeOneBit runs. MoveThreshold changes only the number, so MakeOneBit must
 * follow before the ink shows it.
 */
#include "saver/picture.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/heap.h"

// A failed allocation leaves size 0, so ok() is false and bytes() is empty.
HeapBlock::HeapBlock(std::size_t size)
    : data_(static_cast<uint8_t*>(platform::HeapAlloc(size))), size_(data_ != nullptr ? size : 0) {}

HeapBlock::~HeapBlock() {
  platform::HeapFree(data_);
}

// The source is left empty, so its destructor cannot release the block a second time.
HeapBlock::HeapBlock(HeapBlock&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

HeapBlock& HeapBlock::operator=(HeapBlock&& other) noexcept {
  // Moving a block onto itself would otherwise free the memory it is about to keep.
  if (this != &other) {
    platform::HeapFree(data_);
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

std::size_t HeldBytes(int32_t width, int32_t height) {
  // Widened before multiplying, so that the product is not formed in 32-bit int. Neither side may
  // be negative.
  return static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
         (sizeof(icons::RgbaPixel) + 1);
}

int16_t NextRule(int16_t rule) {
  switch (rule) {
    case RuleLook:
      return RuleThreshold;
    case RuleThreshold:
      return RuleDiffusion;
    // Any value outside the three also lands on the first rule.
    default:
      return RuleLook;
  }
}

void MakeOneBit(SaverPicture& picture) {
  // Scale 0 matches no request of ShownInk, which therefore reduces the new ink afresh.
  picture.reducedScale = 0;
  picture.reduced = icons::BitImage{};
  if (picture.rule == RuleLook) {
    // This rule picks its own level; the picture's threshold plays no part.
    picture.ink = icons::LookImage(picture.image, picture.image.width, picture.image.height,
                                   icons::ConversionOptions{});
    return;
  }
  const icons::InkRule rule{picture.rule, static_cast<uint8_t>(picture.threshold)};
  picture.ink = icons::InkImage(picture.image, rule, icons::ConversionOptions{});
}

bool InkAt(const SaverPicture& picture, int32_t x, int32_t y) {
  // CutIcon relies on this: with a picture 20 pixels wide, icon columns 20 to 43 come out white.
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
  // Rounded up so that a partial last block counts: 45 pixels at scale 4 give 12 blocks, the last
  // one pixel wide.
  out.width = (ink.width + scale - 1) / scale;
  out.height = (ink.height + scale - 1) / scale;
  const auto width = static_cast<std::size_t>(out.width);
  const auto cells = width * static_cast<std::size_t>(out.height);
  out.black.assign(cells, 0);
  // Each block's darkness, 0..255, by its share of ink.
  std::vector<int32_t> dark(cells, 0), count(cells, 0);
  for (int32_t by = 0; by < out.height; ++by) {
    const int32_t top = by * scale, bottom = std::min(ink.height, top + scale);
    for (int32_t bx = 0; bx < out.width; ++bx) {
      const int32_t left = bx * scale, right = std::min(ink.width, left + scale);
      int32_t inked = 0;
      for (int32_t y = top; y < bottom; ++y)
        for (int32_t x = left; x < right; ++x) inked += ink.At(x, y) ? 1 : 0;
      const std::size_t at = static_cast<std::size_t>(by) * width + static_cast<std::size_t>(bx);
      count[at] = inked;
      // Divided by the block's real area, so narrow edge blocks are not paled: 2 inked pixels of a
      // 1 x 4 block give 127.
      dark[at] = inked * 255 / ((bottom - top) * (right - left));
    }
  }
  // Errors of this row and the next, with a cell of room at each end so
  // that no neighbour needs a test.
  std::vector<int32_t> here(width + 2, 0), below(width + 2, 0);
  for (int32_t by = 0; by < out.height; ++by) {
    for (int32_t bx = 0; bx < out.width; ++bx) {
      const std::size_t at = static_cast<std::size_t>(by) * width + static_cast<std::size_t>(bx);
      const int32_t own = dark[at];
      // A line across the block (a line's worth of ink, at least twice as
      // dark as the blocks round it) is ink whatever the error says: the
      // diffusion alone would spread a thin line's tone over the white round
      // it until nothing of it shows.
      // Past the picture's edges there is nothing to compare.
      int32_t around = 0, near = 0;
      for (int32_t y = std::max(0, by - 1); y <= std::min(out.height - 1, by + 1); ++y)
        for (int32_t x = std::max(0, bx - 1); x <= std::min(out.width - 1, bx + 1); ++x)
          if (x != bx || y != by) {
            around += dark[static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)];
            ++near;
          }
      // Multiplied by `near` instead of dividing, which also covers a lone block with no
      // neighbours, where the ink count alone decides. The last test wants the block darker than
      // the average round it by 255 / (2 * scale). At scale 4, 4 inked pixels of 16 give 63: among
      // eight white blocks that is a line (504 * 8 against 2040), in an even grey of 63 it is not
      // (504 against 1008).
      const bool line = count[at] >= scale && own > 0 && own * near >= 2 * around &&
                        (own * near - around) * 2 * scale >= 255 * near;
      const std::size_t cell = static_cast<std::size_t>(bx) + 1;
      const int32_t darkness = own + here[cell];
      const bool black = line || darkness >= 128;
      out.black[at] = black ? 1 : 0;
      if (line) continue;  // its error would only pale what lies round it
      // Darkness 100 turns white and passes on 43, 18, 31 and 6; division drops the remaining 2.
      // An inked block passes on a negative error, or none at 255.
      const int32_t error = darkness - (black ? 255 : 0);
      here[cell + 1] += error * 7 / 16;
      below[cell - 1] += error * 3 / 16;
      below[cell] += error * 5 / 16;
      below[cell + 1] += error / 16;
    }
    // The next row's errors become current, and the old row is cleared for the one after.
    here.swap(below);
    std::fill(below.begin(), below.end(), 0);
  }
  return out;
}

// The reference points into `picture` and its content changes with the next new scale or ink.
// Scale 1 leaves the cached reduction in place.
const icons::BitImage& ShownInk(SaverPicture& picture, int32_t scale) {
  if (scale <= 1) return picture.ink;
  if (picture.reducedScale != scale) {
    picture.reduced = ReduceInk(picture.ink, scale);
    picture.reducedScale = scale;
  }
  return picture.reduced;
}

void MoveFrame(SaverPicture& picture, int32_t dx, int32_t dy) {
  // The outer max also keeps the clamp's bounds in order. A picture 100 wide stops the frame at
  // 56, so 50 moved by 8 gives 56; one 30 wide holds it at 0.
  const int32_t right = std::max(0, picture.width - FrameWidth);
  const int32_t bottom = std::max(0, picture.height - FrameHeight);
  picture.frameX = std::clamp(picture.frameX + dx, 0, right);
  picture.frameY = std::clamp(picture.frameY + dy, 0, bottom);
}

void MoveThreshold(SaverPicture& picture, int steps) {
  // Summed as int and clamped before narrowing, so a large step count ends at 16 or 240.
  picture.threshold = static_cast<int16_t>(std::clamp(picture.threshold + steps * ThresholdStep,
                                                      int{ThresholdLowest}, int{ThresholdHighest}));
}
