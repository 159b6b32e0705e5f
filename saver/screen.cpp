/*
 * Turns a picture and its view into screen pixels. The scale from ViewScale feeds everything else:
 * the origin, the frame's box, the pan limits and the corner left free for the preview. The pan is
 * kept in reduced pixels, so it means something only together with the zoom; Zoom converts it but
 * does not limit it, which FollowFrame does. BuildViewImage composes the whole view in memory by
 * inverting bits, and DrawSaver puts that on the screen before laying the preview over it.
 */
#include "saver/screen.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "kit/graphics/graphics.h"

// clang-format off
const KeyLabels SaverKeyLabels = {"Help", "Save", "Open", "Thresh", "Darker",
                                  "Lighter", "ZoomOut", "Zoom In", nullptr, "Quit"};
// clang-format on

namespace {

// Indexed by zoom, ZoomActual to ZoomQuarter. ZoomFit has no entry, so it must be dealt with
// before indexing.
constexpr std::array<int32_t, 3> FixedScales = {1, 2, 4};

// Screen pixels a side of `size` picture pixels takes at `scale`.
int32_t Reduced(int32_t size, int32_t scale) {
  // Rounds up so that a partly filled last block still gets a pixel: 641 at scale 2 takes 321.
  return (size + scale - 1) / scale;
}

// Where the picture's pixel 0 falls along one axis: 100 pixels in a room of 640 start at 270,
// while a larger picture panned by 100 starts at -100.
int32_t Origin(int32_t pan, int32_t size, int32_t room) {
  return size < room ? (room - size) / 2 : -pan;
}

// The pan along one axis that shows [low, high] of the picture with as
// little movement as it takes.
int32_t Follow(int32_t pan, int32_t low, int32_t high, int32_t size, int32_t room) {
  // Returning here also keeps the upper bound of the clamp below from going negative.
  if (size <= room) return 0;
  if (low < pan) pan = low;
  // Both ends are inclusive: with a room of 640 and pan 0, a high of 700 gives pan 61, which puts
  // 700 on the last column, 639.
  if (high >= pan + room) pan = high - room + 1;
  // The range asked for includes the frame's margin, which can lie outside the picture: a frame at
  // 0 asks for -2 and gets 0.
  return std::clamp(pan, 0, size - room);
}

// All edges are inclusive, so sharing a single row or column of pixels counts as overlapping.
bool Overlaps(int32_t left, int32_t top, int32_t right, int32_t bottom, ScreenPoint corner) {
  return left <= corner.x + PreviewWidth - 1 && corner.x <= right &&
         top <= corner.y + PreviewHeight - 1 && corner.y <= bottom;
}

void Invert(ViewImage& image, int32_t x, int32_t y) {
  // Callers rely on this clipping: the frame's lines and the edge dots may run outside the view.
  if (x < 0 || y < 0 || x >= ViewWidth || y >= ViewHeight) return;
  // Eight header bytes, then 80 bytes a row with the leftmost pixel in the high bit: (9, 1) is bit
  // 0x40 of byte 89.
  image[8 + ViewRowBytes * static_cast<std::size_t>(y) + static_cast<std::size_t>(x / 8)] ^=
      static_cast<uint8_t>(0x80 >> (x % 8));
}

}  // namespace

int32_t FitScale(int32_t width, int32_t height) {
  // The tighter axis decides: 1280 x 720 needs 2 across and 4 down, so 4. The floor of 1 keeps the
  // scale usable as a divisor even for an empty picture.
  return std::max({int32_t{1}, Reduced(width, ViewWidth), Reduced(height, ViewHeight)});
}

int32_t ViewScale(const SaverView& view, const SaverPicture& picture) {
  const int32_t fit = FitScale(picture.width, picture.height);
  if (view.zoom >= ZoomFit) return fit;
  // Limiting to the fit handles a zoom kept from a larger picture; a negative zoom counts as 1:1.
  return std::min(fit, FixedScales[static_cast<std::size_t>(std::max<int16_t>(view.zoom, 0))]);
}

bool ZoomShows(int16_t zoom, const SaverPicture& picture) {
  const int32_t fit = FitScale(picture.width, picture.height);
  if (zoom == ZoomActual) return true;
  if (zoom == ZoomFit) return fit > 1;
  // The range is tested before the index is used. Strictly less, because at a fit of 2 the zoom
  // 1:2 would look the same as the whole picture.
  return zoom > ZoomActual && zoom < ZoomFit && FixedScales[static_cast<std::size_t>(zoom)] < fit;
}

int16_t NextZoom(int16_t zoom, const SaverPicture& picture, int direction) {
  // Steps over zooms that would change nothing: a 1280 x 360 picture has a fit of 2, so going out
  // from 1:1 lands on ZoomFit directly.
  for (int next = zoom + direction; next >= ZoomActual && next <= ZoomFit; next += direction)
    if (ZoomShows(static_cast<int16_t>(next), picture)) return static_cast<int16_t>(next);
  return zoom;
}

void Zoom(SaverView& view, const SaverPicture& picture, int steps) {
  // Taken before the zoom is corrected, since the pan is still measured at this scale.
  const int32_t before = ViewScale(view, picture);
  if (!ZoomShows(view.zoom, picture))
    view.zoom = ZoomShows(ZoomFit, picture) ? ZoomFit : ZoomActual;
  for (int step = 0; step < std::abs(steps); ++step)
    view.zoom = NextZoom(view.zoom, picture, steps > 0 ? 1 : -1);
  const int32_t after = ViewScale(view, picture);
  // Through picture pixels and back: pan 100 at 1:1 becomes 50 at 1:2. The multiplication comes
  // first so that the division loses less.
  view.panX = view.panX * before / after;
  view.panY = view.panY * before / after;
}

int32_t PageWidth(const SaverView& view, const SaverPicture& picture) {
  return ViewWidth * ViewScale(view, picture);
}

int32_t PageHeight(const SaverView& view, const SaverPicture& picture) {
  return ViewHeight * ViewScale(view, picture);
}

int32_t OriginX(const SaverView& view, const SaverPicture& picture) {
  return Origin(view.panX, Reduced(picture.width, ViewScale(view, picture)), ViewWidth);
}

int32_t OriginY(const SaverView& view, const SaverPicture& picture) {
  return ViewTop + Origin(view.panY, Reduced(picture.height, ViewScale(view, picture)), ViewHeight);
}

ScreenBox FrameOnScreen(const SaverView& view, const SaverPicture& picture) {
  const int32_t scale = ViewScale(view, picture);
  const int32_t ox = OriginX(view, picture), oy = OriginY(view, picture);
  // The last framed pixel is divided, not the width, so that partly covered blocks count: frameX 3
  // at scale 2 spans reduced columns 1 to 23.
  return {ox + picture.frameX / scale, oy + picture.frameY / scale,
          ox + (picture.frameX + FrameWidth - 1) / scale,
          oy + (picture.frameY + FrameHeight - 1) / scale};
}

void FollowFrame(SaverView& view, const SaverPicture& picture) {
  const int32_t scale = ViewScale(view, picture);
  // Measured within the reduced picture, without the origin, because that is what the pan is
  // compared with.
  const int32_t left = picture.frameX / scale, right = (picture.frameX + FrameWidth - 1) / scale;
  const int32_t top = picture.frameY / scale, bottom = (picture.frameY + FrameHeight - 1) / scale;
  view.panX = Follow(view.panX, left - FrameMargin, right + FrameMargin,
                     Reduced(picture.width, scale), ViewWidth);
  view.panY = Follow(view.panY, top - FrameMargin, bottom + FrameMargin,
                     Reduced(picture.height, scale), ViewHeight);
}

ScreenPoint PreviewCorner(int32_t frameLeft, int32_t frameTop) {
  return PreviewCorner(
      ScreenBox{frameLeft, frameTop, frameLeft + FrameWidth - 1, frameTop + FrameHeight - 1});
}

ScreenPoint PreviewCorner(const ScreenBox& frame) {
  constexpr auto Left = PreviewInset;
  constexpr auto Right = static_cast<int16_t>(ViewWidth - PreviewInset - PreviewWidth);
  constexpr auto Top = static_cast<int16_t>(ViewTop + PreviewInset);
  constexpr auto Bottom = static_cast<int16_t>(ViewTop + ViewHeight - PreviewInset - PreviewHeight);
  const std::array<ScreenPoint, 4> corners = {
      ScreenPoint{Right, Top}, {Right, Bottom}, {Left, Top}, {Left, Bottom}};
  const int32_t left = frame.left - FrameMargin, top = frame.top - FrameMargin;
  const int32_t right = frame.right + FrameMargin, bottom = frame.bottom + FrameMargin;
  for (const ScreenPoint corner : corners)
    if (!Overlaps(left, top, right, bottom, corner)) return corner;
  // With its lines the frame is at most 48 x 36, while the gaps between the previews' places are
  // 528 across and 92 down, so it can touch only one of them.
  return corners[0];  // a frame cannot touch all four corners of the view
}

void BuildViewImage(const SaverView& view, SaverPicture& picture, ViewImage& image) {
  // Everything below inverts bits, so the result depends on starting from a clear image.
  image.fill(0);
  image[0] = 1;
  image[2] = 1;
  // The width goes low byte first, 640 as 0x80 and 0x02; the height of 180 fits in one byte.
  image[4] = static_cast<uint8_t>(ViewWidth & 0xFF);
  image[5] = static_cast<uint8_t>(ViewWidth >> 8);
  image[6] = static_cast<uint8_t>(ViewHeight);
  const icons::BitImage& shown = ShownInk(picture, ViewScale(view, picture));
  const int32_t ox = OriginX(view, picture), oy = OriginY(view, picture) - ViewTop;
  // Only the part in sight is walked: with ox at -100 the columns start at 100 and stop before 740
  // or the picture's end.
  const int32_t firstY = std::max(0, -oy), lastY = std::min<int32_t>(shown.height, ViewHeight - oy);
  const int32_t firstX = std::max(0, -ox), lastX = std::min<int32_t>(shown.width, ViewWidth - ox);
  for (int32_t y = firstY; y < lastY; ++y)
    for (int32_t x = firstX; x < lastX; ++x)
      if (shown.At(x, y)) Invert(image, ox + x, oy + y);

  // A picture that leaves room round it is edged with dots one pixel
  // outside, so that its white parts show where it ends.
  if (shown.width < ViewWidth || shown.height < ViewHeight) {
    const int32_t left = ox - 1, right = ox + shown.width;
    const int32_t top = oy - 1, bottom = oy + shown.height;
    for (int32_t x = left; x <= right; x += 2) {
      Invert(image, x, top);
      Invert(image, x, bottom);
    }
    // Starts two rows down because the corner already has its dot; inverting it again would clear
    // it.
    for (int32_t y = top + 2; y < bottom; y += 2) {
      Invert(image, left, y);
      Invert(image, right, y);
    }
  }

  // Two lines round the framed pixels, each pixel inverted once, as the
  // gallery's cursor.
  const ScreenBox frame = FrameOnScreen(view, picture);
  for (int32_t m = 1; m <= FrameMargin; ++m) {
    const int32_t left = frame.left - m, right = frame.right + m;
    const int32_t top = frame.top - ViewTop - m, bottom = frame.bottom - ViewTop + m;
    for (int32_t x = left; x <= right; ++x) {
      Invert(image, x, top);
      Invert(image, x, bottom);
    }
    // The corner pixels belong to the horizontal lines; including them here would invert them
    // twice and leave holes.
    for (int32_t y = top + 1; y < bottom; ++y) {
      Invert(image, left, y);
      Invert(image, right, y);
    }
  }
}

KeyLabels SaverLabels(const SaverView& view, const SaverPicture& picture) {
  KeyLabels labels = SaverKeyLabels;
  if (picture.rule == RuleThreshold) {
    labels[3] = "Dither";
  } else {
    // For the remaining rule the table's "Thresh" stands, which closes the round threshold,
    // dither, auto.
    if (picture.rule == RuleDiffusion) labels[3] = "Auto";
    labels[4] = nullptr;  // the dither has no threshold to move
    labels[5] = nullptr;
  }
  if (NextZoom(view.zoom, picture, 1) == view.zoom) labels[6] = nullptr;
  // 1:1 shows every picture, so from any higher zoom there is a way in and no search is needed.
  if (view.zoom <= ZoomActual) labels[7] = nullptr;
  return labels;
}

void DrawSaver(const SaverView& view, SaverPicture& picture) {
  GrBegin();
  // Static keeps the 14,408 bytes off the stack; BuildViewImage clears it on each call.
  static ViewImage image;
  BuildViewImage(view, picture, image);
  GrPutImage(0, ViewTop, RuleReplace, image);

  const ScreenPoint at = PreviewCorner(FrameOnScreen(view, picture));
  const auto right = static_cast<int16_t>(at.x + PreviewWidth - 1);
  const auto bottom = static_cast<int16_t>(at.y + PreviewHeight - 1);
  // The preview covers part of the view, so it must come after the view's image, and its box is
  // cleared before the outline and icon go in.
  GrFillBox(at.x, at.y, right, bottom, 0);
  GrSetColor(1);
  GrSetRule(RuleReplace);
  GrBox(at.x, at.y, right, bottom, BoxOutline);
  GrPutImage(static_cast<int16_t>(at.x + PreviewPad + 1),
             static_cast<int16_t>(at.y + PreviewPad + 1), RuleReplace, CutIcon(picture));
  DrawKeyLabels(SaverLabels(view, picture));
  GrEnd();
}

std::string SaverTitle(const SaverPicture& picture, std::string_view name, const SaverView& view) {
  // A colon also ends the folder part, so "C:A.PCX" gives "A.PCX".
  const std::size_t cut = name.find_last_of("\\/:");
  const std::string_view file = cut == std::string_view::npos ? name : name.substr(cut + 1);
  std::array<char, 64> line{};
  if (picture.rule == RuleThreshold)
    std::snprintf(line.data(), line.size(), " %dx%d  at %d,%d  Threshold %d", picture.width,
                  picture.height, picture.frameX, picture.frameY, picture.threshold);
  else
    std::snprintf(line.data(), line.size(), " %dx%d  at %d,%d  %s", picture.width, picture.height,
                  picture.frameX, picture.frameY, picture.rule == RuleLook ? "Auto" : "Dither");
  // Only the file name is put in capitals; the size and rule are appended afterwards and keep
  // their case.
  std::string title = " " + std::string(file);
  // As DOS keeps names, whatever case the path was typed in.
  for (char& c : title) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  title += line.data();
  if (view.zoom != ZoomActual) {
    std::array<char, 24> scale{};
    std::snprintf(scale.data(), scale.size(), "  %s1:%d", view.zoom == ZoomFit ? "Fit " : "",
                  ViewScale(view, picture));
    title += scale.data();
  }
  return title;
}

void DrawSaverTopBar(const SaverView& view, const SaverPicture& picture, std::string_view name,
                     std::string_view status) {
  UpdateTopBar(status.empty() ? SaverTitle(picture, name, view) : " " + std::string(status), 1);
}
