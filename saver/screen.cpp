#include "saver/screen.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "kit/graphics/graphics.h"

// clang-format off
const KeyLabels SaverKeyLabels = {"Help", "Save", "Open", "Thresh", "Darker",
                                  "Lighter", nullptr, nullptr, nullptr, "Quit"};
// clang-format on

namespace {

int32_t Origin(int32_t pan, int32_t size, int32_t room) {
  return size < room ? (room - size) / 2 : -pan;
}

// The pan along one axis that shows [low, high] of the picture with as
// little movement as it takes.
int32_t Follow(int32_t pan, int32_t low, int32_t high, int32_t size, int32_t room) {
  if (size <= room) return 0;
  if (low < pan) pan = low;
  if (high >= pan + room) pan = high - room + 1;
  return std::clamp(pan, 0, size - room);
}

bool Overlaps(int32_t left, int32_t top, int32_t right, int32_t bottom, ScreenPoint corner) {
  return left <= corner.x + PreviewWidth - 1 && corner.x <= right &&
         top <= corner.y + PreviewHeight - 1 && corner.y <= bottom;
}

void Invert(ViewImage& image, int32_t x, int32_t y) {
  if (x < 0 || y < 0 || x >= ViewWidth || y >= ViewHeight) return;
  image[8 + ViewRowBytes * static_cast<std::size_t>(y) + static_cast<std::size_t>(x / 8)] ^=
      static_cast<uint8_t>(0x80 >> (x % 8));
}

}  // namespace

int32_t OriginX(const SaverView& view, const SaverPicture& picture) {
  return Origin(view.panX, picture.width, ViewWidth);
}

int32_t OriginY(const SaverView& view, const SaverPicture& picture) {
  return ViewTop + Origin(view.panY, picture.height, ViewHeight);
}

void FollowFrame(SaverView& view, const SaverPicture& picture) {
  view.panX = Follow(view.panX, picture.frameX - FrameMargin,
                     picture.frameX + FrameWidth - 1 + FrameMargin, picture.width, ViewWidth);
  view.panY = Follow(view.panY, picture.frameY - FrameMargin,
                     picture.frameY + FrameHeight - 1 + FrameMargin, picture.height, ViewHeight);
}

ScreenPoint PreviewCorner(int32_t frameLeft, int32_t frameTop) {
  constexpr auto Left = PreviewInset;
  constexpr auto Right = static_cast<int16_t>(ViewWidth - PreviewInset - PreviewWidth);
  constexpr auto Top = static_cast<int16_t>(ViewTop + PreviewInset);
  constexpr auto Bottom = static_cast<int16_t>(ViewTop + ViewHeight - PreviewInset - PreviewHeight);
  const std::array<ScreenPoint, 4> corners = {
      ScreenPoint{Right, Top}, {Right, Bottom}, {Left, Top}, {Left, Bottom}};
  const int32_t left = frameLeft - FrameMargin, top = frameTop - FrameMargin;
  const int32_t right = frameLeft + FrameWidth - 1 + FrameMargin;
  const int32_t bottom = frameTop + FrameHeight - 1 + FrameMargin;
  for (const ScreenPoint corner : corners)
    if (!Overlaps(left, top, right, bottom, corner)) return corner;
  return corners[0];  // a frame cannot touch all four corners of the view
}

void BuildViewImage(const SaverView& view, const SaverPicture& picture, ViewImage& image) {
  image.fill(0);
  image[0] = 1;
  image[2] = 1;
  image[4] = static_cast<uint8_t>(ViewWidth & 0xFF);
  image[5] = static_cast<uint8_t>(ViewWidth >> 8);
  image[6] = static_cast<uint8_t>(ViewHeight);
  const int32_t ox = OriginX(view, picture), oy = OriginY(view, picture) - ViewTop;
  const int32_t firstY = std::max(0, -oy),
                lastY = std::min<int32_t>(picture.height, ViewHeight - oy);
  const int32_t firstX = std::max(0, -ox), lastX = std::min<int32_t>(picture.width, ViewWidth - ox);
  for (int32_t y = firstY; y < lastY; ++y)
    for (int32_t x = firstX; x < lastX; ++x)
      if (InkAt(picture, x, y)) Invert(image, ox + x, oy + y);

  // A picture that leaves room round it is edged with dots one pixel
  // outside, so that its white parts show where it ends.
  if (picture.width < ViewWidth || picture.height < ViewHeight) {
    const int32_t left = ox - 1, right = ox + picture.width;
    const int32_t top = oy - 1, bottom = oy + picture.height;
    for (int32_t x = left; x <= right; x += 2) {
      Invert(image, x, top);
      Invert(image, x, bottom);
    }
    for (int32_t y = top + 2; y < bottom; y += 2) {
      Invert(image, left, y);
      Invert(image, right, y);
    }
  }

  // Two lines round the framed pixels, each pixel inverted once, as the
  // gallery's cursor.
  const int32_t fx = ox + picture.frameX, fy = oy + picture.frameY;
  for (int32_t m = 1; m <= FrameMargin; ++m) {
    const int32_t left = fx - m, right = fx + FrameWidth - 1 + m;
    const int32_t top = fy - m, bottom = fy + FrameHeight - 1 + m;
    for (int32_t x = left; x <= right; ++x) {
      Invert(image, x, top);
      Invert(image, x, bottom);
    }
    for (int32_t y = top + 1; y < bottom; ++y) {
      Invert(image, left, y);
      Invert(image, right, y);
    }
  }
}

void DrawSaver(const SaverView& view, const SaverPicture& picture) {
  GrBegin();
  static ViewImage image;
  BuildViewImage(view, picture, image);
  GrPutImage(0, ViewTop, RuleReplace, image);

  const ScreenPoint at = PreviewCorner(OriginX(view, picture) + picture.frameX,
                                       OriginY(view, picture) + picture.frameY);
  const auto right = static_cast<int16_t>(at.x + PreviewWidth - 1);
  const auto bottom = static_cast<int16_t>(at.y + PreviewHeight - 1);
  GrFillBox(at.x, at.y, right, bottom, 0);
  GrSetColor(1);
  GrSetRule(RuleReplace);
  GrBox(at.x, at.y, right, bottom, BoxOutline);
  GrPutImage(static_cast<int16_t>(at.x + PreviewPad + 1),
             static_cast<int16_t>(at.y + PreviewPad + 1), RuleReplace, CutIcon(picture));
  KeyLabels labels = SaverKeyLabels;
  if (picture.rule == RuleThreshold) {
    labels[3] = "Dither";
  } else {
    if (picture.rule == RuleDiffusion) labels[3] = "Auto";
    labels[4] = nullptr;  // the dither has no threshold to move
    labels[5] = nullptr;
  }
  DrawKeyLabels(labels);
  GrEnd();
}

std::string SaverTitle(const SaverPicture& picture, std::string_view name) {
  const std::size_t cut = name.find_last_of("\\/:");
  const std::string_view file = cut == std::string_view::npos ? name : name.substr(cut + 1);
  std::array<char, 64> line{};
  if (picture.rule == RuleThreshold)
    std::snprintf(line.data(), line.size(), " %dx%d  at %d,%d  Threshold %d", picture.width,
                  picture.height, picture.frameX, picture.frameY, picture.threshold);
  else
    std::snprintf(line.data(), line.size(), " %dx%d  at %d,%d  %s", picture.width, picture.height,
                  picture.frameX, picture.frameY, picture.rule == RuleLook ? "Auto" : "Dither");
  std::string title = " " + std::string(file);
  // As DOS keeps names, whatever case the path was typed in.
  for (char& c : title) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return title + line.data();
}

void DrawSaverTopBar(const SaverPicture& picture, std::string_view name, std::string_view status) {
  UpdateTopBar(status.empty() ? SaverTitle(picture, name) : " " + std::string(status), 1);
}
