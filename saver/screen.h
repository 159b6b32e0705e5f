#pragma once
// The saver's screen: the one-bit picture between the top bar and the
// function-key bar, at 1:1 or reduced, panned to keep the frame in sight,
// the frame inverted round the framed part, and that part at actual size in
// a corner the frame is not over.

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

// How far the view is zoomed out: 1:1, 1:2, 1:4, and the whole picture.
constexpr int16_t ZoomActual = 0;
constexpr int16_t ZoomHalf = 1;
constexpr int16_t ZoomQuarter = 2;
constexpr int16_t ZoomFit = 3;

// Which part of the picture the view shows, in screen pixels of the picture
// as zoomed: a picture smaller than the view is centred in it; a larger one
// starts at (panX, panY).
struct SaverView {
  int32_t panX = 0;
  int32_t panY = 0;
  int16_t zoom = ZoomActual;
};

// The least whole number of picture pixels a screen pixel stands for that
// shows all of a picture of width x height in the view.
int32_t FitScale(int32_t width, int32_t height);
// Picture pixels a screen pixel stands for, each way.
int32_t ViewScale(const SaverView& view, const SaverPicture& picture);
// True when `zoom` shows `picture` smaller than the zooms before it: 1:1
// always, 1:2 and 1:4 while they are short of the whole picture, the whole
// picture when it is larger than the view.
bool ZoomShows(int16_t zoom, const SaverPicture& picture);
// The next zoom that shows the picture, out (`direction` 1) or in (-1);
// `zoom` itself at the end.
int16_t NextZoom(int16_t zoom, const SaverPicture& picture, int direction);
// Zooms out by `steps` (in when negative) over the zooms that show the
// picture, after taking the whole picture (or 1:1 for a small one) for a
// zoom that does not (one kept from a larger picture), keeping the view's top left over the same
// part of the picture.
void Zoom(SaverView& view, const SaverPicture& picture, int steps);
// A page: how far the frame moves on a screen's key, in picture pixels.
int32_t PageWidth(const SaverView& view, const SaverPicture& picture);
int32_t PageHeight(const SaverView& view, const SaverPicture& picture);

// The screen position of the picture's pixel (0, 0).
int32_t OriginX(const SaverView& view, const SaverPicture& picture);
int32_t OriginY(const SaverView& view, const SaverPicture& picture);
// The screen pixels the framed pixels take, inclusive: at 1:1 44 x 32, when
// zoomed out the screen pixels whose blocks hold framed pixels.
struct ScreenBox {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
};
ScreenBox FrameOnScreen(const SaverView& view, const SaverPicture& picture);
// Pans, by as little as it takes, so that the frame and its lines show.
void FollowFrame(SaverView& view, const SaverPicture& picture);

// The preview's top left corner on the screen for a frame whose framed
// pixels take the screen's box `frame`: the top right corner of the view,
// else the bottom right, top left, bottom left, the first that the frame
// and its lines do not touch.
struct ScreenPoint {
  int16_t x = 0;
  int16_t y = 0;
};
ScreenPoint PreviewCorner(const ScreenBox& frame);
// The same for a frame at 1:1 whose framed pixels start at screen
// (frameLeft, frameTop).
ScreenPoint PreviewCorner(int32_t frameLeft, int32_t frameTop);

// The view as one image in the service's layout, drawn with one put-image:
// the one-bit picture as zoomed, dots one pixel round a picture smaller
// than the view, and the frame's lines inverted over both.
constexpr std::size_t ViewRowBytes = ViewWidth / 8;
using ViewImage = std::array<uint8_t, 8 + ViewRowBytes * ViewHeight>;
void BuildViewImage(const SaverView& view, SaverPicture& picture, ViewImage& image);

extern const KeyLabels SaverKeyLabels;
// The labels for this view and rule: F4 names the rule it switches to, F5
// and F6 show only with the threshold, F7 and F8 only while the view can
// zoom that way.
KeyLabels SaverLabels(const SaverView& view, const SaverPicture& picture);

// Everything below the top bar: the view, the frame, the preview, the keys.
void DrawSaver(const SaverView& view, SaverPicture& picture);
// The top bar: `status` when there is one, else the picture's name, size,
// the frame's place, the rule and, when zoomed out, the scale.
void DrawSaverTopBar(const SaverView& view, const SaverPicture& picture, std::string_view name,
                     std::string_view status);
// The top bar's text without a status.
std::string SaverTitle(const SaverPicture& picture, std::string_view name,
                       const SaverView& view = {});
