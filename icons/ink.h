#pragma once
// From colour to ink: the rules that turn an RGBA picture into one bit per
// pixel, and the placing of a picture of any size on the 44 x 32 palmtop
// icon. A transparent pixel (alpha below half) always takes the background
// bit of the options; "Reverse video" inverts every other result.

#include <cstdint>
#include <vector>

#include "icons/colour_rule.h"
#include "icons/palmtop_icon.h"
#include "icons/picture.h"

namespace icons {

// The position (0..15) in StandardPalette of the colour nearest to `colour`
// by squared distance in RGB; on a tie, the lower position. Exact for every
// standard colour, so a file whose colour table is the standard one converts
// as its pixel values say.
int NearestStandardColour(Rgb colour);

// Luminance 0..255 of a colour: (299 R + 587 G + 114 B) / 1000, rounded.
uint8_t Luminance(Rgb colour);

constexpr bool Transparent(const RgbaPixel& pixel) {
  return pixel.alpha < 128;
}

// How opaque pixels become ink.
constexpr int16_t InkColours = 0;    // the nearest standard colour, black when selected
constexpr int16_t InkThreshold = 1;  // black when darker than `threshold`
constexpr int16_t InkDither = 2;     // Floyd-Steinberg error diffusion on luminance
constexpr int16_t InkLook = 3;       // the picture as viewers show it (LookImage)
constexpr uint8_t DefaultThreshold = 128;

struct InkRule {
  int16_t kind = InkColours;
  uint8_t threshold = DefaultThreshold;  // InkThreshold: luminance below it turns black
};

// One bit per pixel, row by row, top row first: black[y * width + x] is 1
// for black, 0 for white.
struct BitImage {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> black;
  bool At(int32_t x, int32_t y) const {
    return black[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                 static_cast<std::size_t>(x)] != 0;
  }
};

// The ink of every pixel of `image` under `rule` and `options`. InkColours
// uses options.colours; the threshold and the dither ignore them. The dither
// runs left to right on every row, spreading each pixel's error 7/16 right,
// 3/16 down left, 5/16 down, 1/16 down right, over opaque pixels only;
// a pixel turns black when its luminance plus the error it received is
// below 128.
BitImage InkImage(const RgbaImage& image, const InkRule& rule, const ConversionOptions& options);

// `image` scaled to w x h (both > 0), each target pixel the area-weighted
// mean of the source pixels it covers; colours are weighted by alpha, so
// transparent pixels lend no colour.
RgbaImage ScaleImage(const RgbaImage& image, int32_t w, int32_t h);

// The rule that makes a recognisable icon of any picture: each pixel over
// the background (white, or black with "Background"), its lightness as
// viewers show it (sRGB luma: 0.2126 R + 0.7152 G + 0.0722 B); scaled to w
// x h by area, and when shrinking much blended towards the darkest pixel
// covered, so thin dark lines stay; then a threshold chosen for the picture
// (Otsu's, between the two classes of lightness it holds, or the middle for
// a nearly uniform picture, which is not dithered); a pixel much darker than
// its neighbours (a line) is always ink. The rest is error diffusion with a
// share of each pixel's error passed on that is chosen per picture: each
// share from none (a plain threshold, for a drawing of few tones) to all
// (for shading) is tried, and the icon nearest the picture kept, judged by
// its tone (SSIM of both blurred) and by how well its black/white boundaries
// meet the picture's edges.
BitImage LookImage(const RgbaImage& image, int32_t w, int32_t h, const ConversionOptions& options);

// Where a picture lands on the palmtop icon: a 32 x 32 picture between the
// two 6-pixel margins, as LOOKSEE puts a Windows icon; a 44 x 32 picture
// pixel for pixel; any other size scaled to the largest size that fits 44 x
// 32 keeping its aspect (at least one pixel each way), centred, the left and
// top taking the smaller half of any odd spare. Every palmtop pixel the
// picture does not cover is background.
struct Placement {
  int32_t x = 0, y = 0, width = 0, height = 0;
};
Placement PlacementOf(int32_t width, int32_t height);

// Whether an icon lost the picture it was made of: every pixel where the
// picture landed is of one colour, while the picture's lightness over the
// background spans at least LostContrastSpan. A uniform picture loses
// nothing.
constexpr int16_t IconKeeps = 0;
constexpr int16_t IconBlank = 1;    // all white
constexpr int16_t IconFlooded = 2;  // all black
constexpr int LostContrastSpan = 64;
int16_t LostPicture(const RgbaImage& image, const ConversionOptions& options,
                    const PalmtopImage& icon);

// `image` placed, inked and written into `icon` (IcnHeader first). For a
// 32 x 32 picture of the standard colours under InkColours this is
// bit for bit what ConvertWindowsIcon gives for the same icon.
void PlaceImage(const RgbaImage& image, const InkRule& rule, const ConversionOptions& options,
                PalmtopImage& icon);

}  // namespace icons
