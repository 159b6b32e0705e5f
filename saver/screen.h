#pragma once
// The saver's screen: the one-bit picture between the top bar and the
// function-key bar, panned to keep the frame in sight, the frame inverted
// round the framed part, and that part at actual size in a corner the frame
// is not over.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "kit/bars/bars.h"
#include "saver/picture.h"

// The picture's part of the screen.
constexpr int16_t ViewTop = 10;
constexpr int16_t ViewWidth = 640;
constexpr int16_t ViewHeight = 180;
// The frame's two inverted lines lie outside the framed pixels.
constexpr int32_t FrameMargin = 2;
// The preview: the framed part at actual size, three white pixels and a
// black line round it, this far from the view's edges.
constexpr int16_t PreviewInset = 4;
constexpr int16_t PreviewPad = 3;
constexpr int16_t PreviewWidth = FrameWidth + 2 * (PreviewPad + 1);
constexpr int16_t PreviewHeight = FrameHeight + 2 * (PreviewPad + 1);

// Which part of the picture the view shows: a picture smaller than the view
// is centred in it; a larger one starts at (panX, panY).
struct SaverView {
  int32_t panX = 0;
  int32_t panY = 0;
};

// The screen position of the picture's pixel (0, 0).
int32_t OriginX(const SaverView& view, const SaverPicture& picture);
int32_t OriginY(const SaverView& view, const SaverPicture& picture);
// Pans, by as little as it takes, so that the frame and its lines show.
void FollowFrame(SaverView& view, const SaverPicture& picture);

// The preview's top left corner on the screen for a frame whose framed
// pixels start at screen (frameLeft, frameTop): the top right corner of the
// view, else the bottom right, top left, bottom left, the first that the
// frame and its lines do not touch.
struct ScreenPoint {
  int16_t x = 0;
  int16_t y = 0;
};
ScreenPoint PreviewCorner(int32_t frameLeft, int32_t frameTop);

// The view as one image in the service's layout, drawn with one put-image:
// the one-bit picture, dots one pixel round a picture smaller than the view,
// and the frame's lines inverted over both.
constexpr std::size_t ViewRowBytes = ViewWidth / 8;
using ViewImage = std::array<uint8_t, 8 + ViewRowBytes * ViewHeight>;
void BuildViewImage(const SaverView& view, const SaverPicture& picture, ViewImage& image);

extern const KeyLabels SaverKeyLabels;

// Everything below the top bar: the view, the frame, the preview, the keys.
void DrawSaver(const SaverView& view, const SaverPicture& picture);
// The top bar: `status` when there is one, else the picture's name, size,
// the frame's place and the rule.
void DrawSaverTopBar(const SaverPicture& picture, std::string_view name, std::string_view status);
// The top bar's text without a status.
std::string SaverTitle(const SaverPicture& picture, std::string_view name);
