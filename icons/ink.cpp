#include "icons/ink.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace icons {

namespace {

// Weighted sums of one target pixel: colours premultiplied by alpha.
struct Sum {
  double red = 0, green = 0, blue = 0, alpha = 0;
};

// For each target position t of `to`, the source positions of `from` it
// covers and how much of each: target t spans [t * from, (t + 1) * from) in
// units where a source pixel is `to` long, so the weights are whole numbers
// summing to `from`.
struct Cover {
  int32_t first = 0;
  std::vector<int64_t> weights;  // of positions first, first + 1, ...
};

std::vector<Cover> Covers(int32_t from, int32_t to) {
  std::vector<Cover> covers(static_cast<std::size_t>(to));
  for (int32_t t = 0; t < to; ++t) {
    const int64_t begin = int64_t{t} * from, end = int64_t{t + 1} * from;
    Cover& cover = covers[static_cast<std::size_t>(t)];
    cover.first = static_cast<int32_t>(begin / to);
    for (int64_t s = cover.first; s * to < end; ++s)
      cover.weights.push_back(std::min(end, (s + 1) * to) - std::max(begin, s * to));
  }
  return covers;
}

// NearestStandardColour remembered by colour: a picture holds few colours
// (a decoded icon at most its table's 16 or 256), each met many times.
class NearestCache {
 public:
  NearestCache() { keys_.fill(Empty); }
  int Of(Rgb colour) {
    const uint32_t key = uint32_t{colour.red} << 16 | uint32_t{colour.green} << 8 | colour.blue;
    const std::size_t slot = (key * 0x9E3779B1u) >> 24;
    if (keys_[slot] != key) {
      keys_[slot] = key;
      values_[slot] = static_cast<uint8_t>(NearestStandardColour(colour));
    }
    return values_[slot];
  }

 private:
  static constexpr uint32_t Empty = 0xFFFFFFFFu;  // no colour's key
  std::array<uint32_t, 256> keys_{};
  std::array<uint8_t, 256> values_{};
};

uint8_t Clamp(double value) {
  return static_cast<uint8_t>(std::clamp(std::lround(value), 0L, 255L));
}

// The rule of LookImage, chosen by bench/look_quality.py on real icons.
// How far a target pixel goes towards the darkest source pixel it covers:
// none up to 1.5 source pixels a target pixel, then more up to this share at
// 4.5 and beyond, where a 1-pixel line would otherwise fade to light grey.
constexpr double LookDarkestShare = 0.5;
constexpr double LookShrinkFrom = 1.5;
constexpr double LookShrinkSpan = 3.0;
// A picture whose lightness spans less than this is nearly uniform: Otsu's
// split of it would be noise, so the middle of the scale is taken.
constexpr float LookFlatSpan = 32.0f;
constexpr float LookLineDepth = 48.0f;
// The icons tried on every picture: the share of each pixel's error passed
// on, of the picture itself or of it sharpened; the one nearest the picture
// is kept (plain thresholding for a drawing of few tones, most of the
// error for shading). Each costs a dither and a judgement, most of an
// icon's time. Twelve (every fifth of a share, both ways) gave photos'
// outlines 0.03 more and idle's 0.03, but took the mixed batch of
// bench/ico2icn_mixed.sh from 1.5 to 5.3 times its floor; these three,
// 2.6 times.
struct LookCandidate {
  bool sharpened = false;
  float share = 0;
};
constexpr std::array<LookCandidate, 3> LookCandidates = {
    {{false, 0.0f}, {false, 0.4f}, {false, 1.0f}}};
// How an icon is judged against its picture: the similarity of the two as
// the eye sees them (both blurred), plus this weight times how well the
// icon's black/white boundaries meet the picture's steps of LookStep or
// more. Chosen by bench/look_quality.py on real icons: 1.0 kept dots that
// blur the outlines, 2.0 turned shading into solid black or white.
constexpr double LookOutlineWeight = 1.4;
// The share of each pixel's error passed on in a picture inked bigger than
// an icon.
constexpr float LookPictureShare = 0.6f;
constexpr float LookStep = 64.0f;

// Otsu's threshold of `values` (0..255): the level that splits them into the
// two classes of most different means; values below it are the dark class.
int OtsuLevel(const std::vector<float>& values) {
  std::array<double, 256> count{};
  for (const float v : values)
    count[static_cast<std::size_t>(std::clamp(std::lround(v), 0L, 255L))] += 1;
  double total = 0, sum = 0;
  for (std::size_t k = 0; k < count.size(); ++k) {
    total += count[k];
    sum += static_cast<double>(k) * count[k];
  }
  double below = 0, belowSum = 0, best = -1;
  int level = 128;
  for (int t = 1; t < 256; ++t) {
    below += count[static_cast<std::size_t>(t - 1)];
    belowSum += (t - 1) * count[static_cast<std::size_t>(t - 1)];
    const double above = total - below;
    if (below == 0 || above == 0) continue;
    const double d = belowSum / below - (sum - belowSum) / above;
    const double between = below * above * d * d;
    if (between > best) {
      best = between;
      level = t;
    }
  }
  return level;
}

// A pixel's lightness as viewers show it, over the background `back`.
float Lightness(const RgbaPixel& p, float back) {
  constexpr float PerAlpha =
      1.0f / 255.0f;  // a multiply: a divide per pixel was a tenth of the cost
  const float y = 0.2126f * p.red + 0.7152f * p.green + 0.0722f * p.blue;
  return back + (y - back) * (static_cast<float>(p.alpha) * PerAlpha);
}

// The lightness of `image` scaled to w x h by area (into `mean`), and the
// same with each target pixel moved towards the darkest pixel it covers when
// shrinking much (returned). Each source row's
// lightness is taken once and summed across, then into the target rows that
// cover it: buffers of a source row and of the target only.
std::vector<float> Shrunk(const RgbaImage& image, float back, int32_t w, int32_t h,
                          std::vector<float>& mean) {
  const auto width = static_cast<std::size_t>(w);
  const std::size_t n = width * static_cast<std::size_t>(h);
  const auto across = Covers(image.width, w);
  const auto down = Covers(image.height, h);
  const double area = static_cast<double>(image.width) * static_cast<double>(image.height);
  const double shrink =
      std::max(static_cast<double>(image.width) / w, static_cast<double>(image.height) / h);
  const double blend =
      LookDarkestShare * std::clamp((shrink - LookShrinkFrom) / LookShrinkSpan, 0.0, 1.0);
  std::vector<float> light(static_cast<std::size_t>(image.width));
  std::vector<double> rowSum(width), sum(width);
  std::vector<float> rowDarkest(width), darkest(width), value(n);
  mean.assign(n, 0.0f);
  int32_t lastRow = -1;  // the source row rowSum and rowDarkest hold
  for (int32_t ty = 0; ty < h; ++ty) {
    const Cover& rows = down[static_cast<std::size_t>(ty)];
    std::fill(sum.begin(), sum.end(), 0.0);
    std::fill(darkest.begin(), darkest.end(), 255.0f);
    for (std::size_t j = 0; j < rows.weights.size(); ++j) {
      const int32_t row = rows.first + static_cast<int32_t>(j);
      // Neighbouring target rows share a source row at their boundary (and
      // many share it when enlarging): it is summed across only once.
      if (row != lastRow) {
        const RgbaPixel* pixels =
            image.pixels.data() + static_cast<std::size_t>(row) * light.size();
        for (std::size_t x = 0; x < light.size(); ++x) light[x] = Lightness(pixels[x], back);
        for (std::size_t tx = 0; tx < width; ++tx) {
          const Cover& cols = across[tx];
          const float* from = light.data() + cols.first;
          double s = 0;
          float dark = 255.0f;
          for (std::size_t i = 0; i < cols.weights.size(); ++i) {
            s += static_cast<double>(from[i]) * static_cast<double>(cols.weights[i]);
            dark = std::min(dark, from[i]);
          }
          rowSum[tx] = s;
          rowDarkest[tx] = dark;
        }
        lastRow = row;
      }
      const auto weight = static_cast<double>(rows.weights[j]);
      for (std::size_t tx = 0; tx < width; ++tx) {
        sum[tx] += rowSum[tx] * weight;
        darkest[tx] = std::min(darkest[tx], rowDarkest[tx]);
      }
    }
    const std::size_t row = static_cast<std::size_t>(ty) * width;
    for (std::size_t tx = 0; tx < width; ++tx) {
      const double m = sum[tx] / area;
      mean[row + tx] = static_cast<float>(m);
      value[row + tx] = static_cast<float>(m - blend * (m - darkest[tx]));
    }
  }
  return value;
}

bool SameSize(const RgbaImage& image, int32_t w, int32_t h) {
  return image.width == w && image.height == h;
}

// A position beyond 0..n-1 mirrored back into it (the edge pixel not repeated).
int32_t Mirror(int32_t i, int32_t n) {
  if (n == 1) return 0;
  while (i < 0 || i >= n) i = i < 0 ? -i : 2 * (n - 1) - i;
  return i;
}

// A Gaussian of `sigma` (taps -radius..radius, radius = 3 sigma rounded),
// summing to 1.
struct Kernel {
  int32_t radius = 0;
  std::array<float, 11> taps{};
};

Kernel GaussianKernel(double sigma) {
  Kernel kernel;
  kernel.radius = static_cast<int32_t>(3 * sigma + 0.5);
  double total = 0;
  for (int32_t k = -kernel.radius; k <= kernel.radius; ++k)
    total += kernel.taps[static_cast<std::size_t>(k + kernel.radius)] =
        static_cast<float>(std::exp(-k * k / (2 * sigma * sigma)));
  for (float& t : kernel.taps) t = static_cast<float>(t / total);
  return kernel;
}

// to[x] += tap * from[x] for x < n, four at a time: written so, the
// compiler turns each four into one vector operation.
void AddScaled(float* to, const float* from, float tap, std::size_t n) {
  std::size_t x = 0;
  for (; x + 4 <= n; x += 4) {
    std::array<float, 4> a{}, b{};
    for (std::size_t i = 0; i < 4; ++i) a[i] = from[x + i];
    for (std::size_t i = 0; i < 4; ++i) b[i] = to[x + i] + tap * a[i];
    for (std::size_t i = 0; i < 4; ++i) to[x + i] = b[i];
  }
  for (; x < n; ++x) to[x] += tap * from[x];
}

// to[x] += tap * (from[x] + also[x]): a symmetric kernel's two taps of one
// weight at once.
void AddScaledPair(float* to, const float* from, const float* also, float tap, std::size_t n) {
  std::size_t x = 0;
  for (; x + 4 <= n; x += 4) {
    std::array<float, 4> a{}, b{}, c{};
    for (std::size_t i = 0; i < 4; ++i) a[i] = from[x + i];
    for (std::size_t i = 0; i < 4; ++i) b[i] = also[x + i];
    for (std::size_t i = 0; i < 4; ++i) c[i] = to[x + i] + tap * (a[i] + b[i]);
    for (std::size_t i = 0; i < 4; ++i) to[x + i] = c[i];
  }
  for (; x < n; ++x) to[x] += tap * (from[x] + also[x]);
}

// `image` (w x h) blurred by `kernel`, rows then columns, the picture
// mirrored at its edges.
std::vector<float> Blurred(const std::vector<float>& image, int32_t w, int32_t h,
                           const Kernel& kernel) {
  // The picture padded all round by its mirror image, rows one after
  // another, so that each tap, across and down, is one long run over the
  // whole picture (what it adds past a row's end is never read).
  const auto width = static_cast<std::size_t>(w);
  const auto height = static_cast<std::size_t>(h);
  const auto r = static_cast<std::size_t>(kernel.radius);
  const std::size_t stride = width + 2 * r, tall = height + 2 * r;
  std::vector<float> padded(stride * tall + 2 * r), rows(stride * tall, 0.0f),
      columns(stride * height, 0.0f);
  for (std::size_t y = 0; y < tall; ++y) {
    const float* from =
        image.data() +
        static_cast<std::size_t>(Mirror(static_cast<int32_t>(y) - kernel.radius, h)) * width;
    float* to = padded.data() + y * stride;
    for (std::size_t x = 0; x < r; ++x) {
      to[x] = from[Mirror(static_cast<int32_t>(x) - kernel.radius, w)];
      to[r + width + x] = from[Mirror(w + static_cast<int32_t>(x), w)];
    }
    std::copy_n(from, width, to + r);
  }
  AddScaled(rows.data(), padded.data() + r, kernel.taps[r], rows.size());
  for (std::size_t k = 0; k < r; ++k)
    AddScaledPair(rows.data(), padded.data() + k, padded.data() + 2 * r - k, kernel.taps[k],
                  rows.size());
  AddScaled(columns.data(), rows.data() + r * stride, kernel.taps[r], columns.size());
  for (std::size_t k = 0; k < r; ++k)
    AddScaledPair(columns.data(), rows.data() + k * stride, rows.data() + (2 * r - k) * stride,
                  kernel.taps[k], columns.size());
  std::vector<float> out(image.size());
  for (std::size_t y = 0; y < height; ++y)
    std::copy_n(columns.data() + y * stride, width, out.data() + y * width);
  return out;
}

// A picture of lightness with what the structural similarity (SSIM) needs
// of it: its local means and its local squares, over Gaussian windows of
// sigma 1.5.
struct Windowed {
  std::vector<float> value, mean, square;
};

const Kernel& SeenKernel() {  // what the eye sees of the dots
  static const Kernel kernel = GaussianKernel(1.0);
  return kernel;
}

const Kernel& WindowKernel() {
  static const Kernel kernel = GaussianKernel(1.5);
  return kernel;
}

Windowed Window(std::vector<float> value, int32_t w, int32_t h) {
  Windowed out;
  std::vector<float> squares(value.size());
  for (std::size_t k = 0; k < value.size(); ++k) squares[k] = value[k] * value[k];
  out.mean = Blurred(value, w, h, WindowKernel());
  out.square = Blurred(squares, w, h, WindowKernel());
  out.value = std::move(value);
  return out;
}

// The mean SSIM of two pictures: 1 for the same picture.
double Similarity(const Windowed& a, const Windowed& b, int32_t w, int32_t h) {
  constexpr float C1 = (0.01f * 255) * (0.01f * 255), C2 = (0.03f * 255) * (0.03f * 255);
  std::vector<float> products(a.value.size());
  for (std::size_t k = 0; k < products.size(); ++k) products[k] = a.value[k] * b.value[k];
  const auto cross = Blurred(products, w, h, WindowKernel());
  // Four sums side by side, as the blur's runs: the compiler makes them one
  // vector, where one sum would wait on each pixel's.
  std::array<float, 4> sums{};
  std::size_t k = 0;
  const auto one = [&](std::size_t at) {
    const float ma = a.mean[at], mb = b.mean[at];
    const float va = a.square[at] - ma * ma, vb = b.square[at] - mb * mb;
    const float cov = cross[at] - ma * mb;
    return ((2 * ma * mb + C1) * (2 * cov + C2)) / ((ma * ma + mb * mb + C1) * (va + vb + C2));
  };
  for (; k + 4 <= products.size(); k += 4)
    for (std::size_t i = 0; i < 4; ++i) sums[i] += one(k + i);
  double sum = static_cast<double>(sums[0]) + sums[1] + sums[2] + sums[3];
  for (; k < products.size(); ++k) sum += one(k);
  return sum / static_cast<double>(products.size());
}

// Pixels beside a step of at least LookStep to a neighbour across or down.
std::vector<uint8_t> Steps(const std::vector<float>& image, int32_t w, int32_t h) {
  const auto width = static_cast<std::size_t>(w);
  std::vector<uint8_t> step(image.size(), 0);
  for (std::size_t y = 0; y < static_cast<std::size_t>(h); ++y)
    for (std::size_t x = 0; x < width; ++x) {
      const std::size_t at = y * width + x;
      if (x + 1 < width && std::abs(image[at + 1] - image[at]) >= LookStep)
        step[at] = step[at + 1] = 1;
      if (at + width < image.size() && std::abs(image[at + width] - image[at]) >= LookStep)
        step[at] = step[at + width] = 1;
    }
  return step;
}

// The same of an icon's ink: every pixel beside one of the other colour.
std::vector<uint8_t> InkSteps(const std::vector<uint8_t>& black, int32_t w) {
  const auto width = static_cast<std::size_t>(w);
  std::vector<uint8_t> step(black.size(), 0);
  for (std::size_t at = 0; at < black.size(); at += width)
    for (std::size_t x = 0; x + 1 < width; ++x) {
      const uint8_t change = black[at + x] ^ black[at + x + 1];
      step[at + x] |= change;
      step[at + x + 1] |= change;
    }
  for (std::size_t at = 0; at + width < black.size(); ++at) {
    const uint8_t change = black[at] ^ black[at + width];
    step[at] |= change;
    step[at + width] |= change;
  }
  return step;
}

// Pixels with a pixel of `mask` within one pixel (the eight around and
// itself): across, then down.
std::vector<uint8_t> Grown(const std::vector<uint8_t>& mask, int32_t w) {
  const auto width = static_cast<std::size_t>(w);
  std::vector<uint8_t> across(mask.size()), out(mask.size());
  for (std::size_t at = 0; at < mask.size(); at += width)
    for (std::size_t x = 0; x < width; ++x)
      across[at + x] =
          mask[at + x] | (x > 0 ? mask[at + x - 1] : 0) | (x + 1 < width ? mask[at + x + 1] : 0);
  for (std::size_t at = 0; at < mask.size(); ++at)
    out[at] = across[at] | (at >= width ? across[at - width] : 0) |
              (at + width < mask.size() ? across[at + width] : 0);
  return out;
}

// The steps of a picture, with what matching an icon against them needs.
struct Outline {
  std::vector<uint8_t> steps, near;  // near: within one pixel of a step
  int32_t count = 0;
};

Outline OutlineOf(std::vector<uint8_t> steps, int32_t w) {
  Outline outline;
  outline.steps = std::move(steps);
  outline.near = Grown(outline.steps, w);
  outline.count = static_cast<int32_t>(std::count(outline.steps.begin(), outline.steps.end(), 1));
  return outline;
}

// How many pixels of `these` are marked in `near`.
int32_t Met(const std::vector<uint8_t>& these, const std::vector<uint8_t>& near) {
  int32_t met = 0;
  for (std::size_t k = 0; k < these.size(); ++k) met += these[k] & near[k];
  return met;
}

// The F1 score of the icon's boundaries against the picture's steps, each
// matched within one pixel, or 0 when the picture has none.
double OutlineMatch(const Outline& picture, const Outline& icon) {
  if (picture.count == 0 || icon.count == 0) return 0;
  const double precision = static_cast<double>(Met(icon.steps, picture.near)) / icon.count;
  const double recall = static_cast<double>(Met(picture.steps, icon.near)) / picture.count;
  return precision + recall == 0 ? 0 : 2 * precision * recall / (precision + recall);
}

// The ink of `value` (w x h) at `level`, `share` of each pixel's error
// passed on by Floyd-Steinberg's weights; `line` pixels are ink whole and
// pass nothing on, so the dither never breaks a line. 1 is ink.
std::vector<uint8_t> Dithered(const std::vector<float>& value, const std::vector<uint8_t>& line,
                              int32_t w, int32_t h, float level, float share) {
  const auto width = static_cast<std::size_t>(w);
  std::vector<uint8_t> black(value.size(), 0);
  std::vector<float> here(width + 2, 0.0f), next(width + 2, 0.0f);
  if (share == 0) {
    for (std::size_t at = 0; at < value.size(); ++at) black[at] = line[at] | (value[at] < level);
    return black;
  }
  for (std::size_t y = 0; y < static_cast<std::size_t>(h); ++y) {
    float carry = 0;  // the error passed right, held apart from the row's memory
    for (std::size_t x = 0; x < width; ++x) {
      const std::size_t at = y * width + x, i = x + 1;
      if (line[at] != 0) {
        black[at] = 1;
        carry = 0;
        continue;
      }
      const float v = value[at] + here[i] + carry;
      const bool ink = v < level;
      const float error = (v - (ink ? 0.0f : 255.0f)) * share;
      carry = error * 7.0f / 16.0f;
      next[i - 1] += error * 3.0f / 16.0f;
      next[i] += error * 5.0f / 16.0f;
      next[i + 1] += error * 1.0f / 16.0f;
      black[at] = ink;
    }
    std::swap(here, next);
    std::fill(next.begin(), next.end(), 0.0f);
  }
  return black;
}

// Pixels at least LookLineDepth darker than the mean of their neighbours and
// darker than `level`: a line or a dot of the drawing.
std::vector<uint8_t> Lines(const std::vector<float>& value, int32_t w, int32_t h, float level) {
  // Sums of each 3 x 3 block (cut at the edges), across then down.
  const auto width = static_cast<std::size_t>(w);
  std::vector<float> across(value.size()), block(value.size());
  for (std::size_t at = 0; at < value.size(); at += width)
    for (std::size_t x = 0; x < width; ++x)
      across[at + x] = value[at + x] + (x > 0 ? value[at + x - 1] : 0.0f) +
                       (x + 1 < width ? value[at + x + 1] : 0.0f);
  for (std::size_t at = 0; at < value.size(); ++at)
    block[at] = across[at] + (at >= width ? across[at - width] : 0.0f) +
                (at + width < value.size() ? across[at + width] : 0.0f);
  std::vector<uint8_t> line(value.size(), 0);
  for (int32_t y = 0; y < h; ++y) {
    const int rows = 1 + (y > 0) + (y + 1 < h);
    for (int32_t x = 0; x < w; ++x) {
      const int count = rows * (1 + (x > 0) + (x + 1 < w)) - 1;
      const std::size_t at = static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x);
      const float v = value[at];
      line[at] = count > 0 && (block[at] - v) / static_cast<float>(count) - v >= LookLineDepth &&
                 v < level;
    }
  }
  return line;
}

// `value` sharpened by an unsharp mask (its difference from its blur
// added once more), which sets soft edges and light strokes apart from the
// areas beside them.
std::vector<float> Sharpened(const std::vector<float>& value, const std::vector<float>& blurred) {
  std::vector<float> out(value.size());
  for (std::size_t k = 0; k < value.size(); ++k)
    out[k] = std::clamp(2.0f * value[k] - blurred[k], 0.0f, 255.0f);
  return out;
}

// The icon chosen for a picture that is not uniform, LookCandidates[k]
// of it split at its Otsu level.
struct Chosen {
  std::size_t candidate = 0;
  std::vector<uint8_t> black;
};

Chosen ChooseInk(const std::vector<float>& value, const std::vector<float>& mean, int32_t w,
                 int32_t h) {
  const std::size_t n = value.size();
  const std::vector<float> blurred = Blurred(value, w, h, SeenKernel());
  const Windowed seen = Window(Blurred(mean, w, h, SeenKernel()), w, h);
  const Outline steps = OutlineOf(Steps(mean, w, h), w);
  const bool anySharpened = std::any_of(LookCandidates.begin(), LookCandidates.end(),
                                        [](const LookCandidate& c) { return c.sharpened; });
  const std::vector<float> sharpened = anySharpened ? Sharpened(value, blurred) : value;
  struct Candidate {
    std::vector<uint8_t> black;
    double outline = 0;
  };
  std::vector<Candidate> candidates;
  std::array<std::vector<uint8_t>, 2> lines;
  std::array<float, 2> splits{};
  for (const LookCandidate& look : LookCandidates) {
    const std::vector<float>& source = look.sharpened ? sharpened : value;
    const std::size_t way = look.sharpened ? 1 : 0;
    if (lines[way].empty()) {
      splits[way] = static_cast<float>(OtsuLevel(source));
      lines[way] = Lines(source, w, h, splits[way]);
    }
    Candidate c{Dithered(source, lines[way], w, h, splits[way], look.share), 0};
    c.outline = OutlineMatch(steps, OutlineOf(InkSteps(c.black, w), w));
    candidates.push_back(std::move(c));
  }
  // Each candidate judged against the picture; on a tie the earlier (the
  // smaller share, which scatters fewer dots). Tone, the costly half of the
  // judgement, is at most 1: taken from the best outline down, the
  // candidates that cannot win even so are left out.
  std::vector<std::size_t> order(candidates.size());
  for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
    return candidates[x].outline > candidates[y].outline;
  });
  double bestScore = -1;
  std::size_t chosen = 0;
  for (const std::size_t k : order) {
    const double outline = LookOutlineWeight * candidates[k].outline;
    if (outline + 1.0 + 1e-6 < bestScore) break;
    std::vector<float> light(n);
    for (std::size_t i = 0; i < n; ++i) light[i] = candidates[k].black[i] != 0 ? 0.0f : 255.0f;
    const double score =
        Similarity(Window(Blurred(light, w, h, SeenKernel()), w, h), seen, w, h) + outline;
    if (score > bestScore || (score == bestScore && k < chosen)) {
      bestScore = score;
      chosen = k;
    }
  }
  return {chosen, std::move(candidates[chosen].black)};
}

}  // namespace

BitImage LookImage(const RgbaImage& image, int32_t w, int32_t h, const ConversionOptions& options) {
  BitImage ink;
  ink.width = std::max(w, 0);
  ink.height = std::max(h, 0);
  const std::size_t n = static_cast<std::size_t>(ink.width) * static_cast<std::size_t>(ink.height);
  ink.black.assign(n, 0);
  if (n == 0 || image.width <= 0 || image.height <= 0) return ink;
  const float back = options.blackBackground != 0 ? 0.0f : 255.0f;
  // `value` is inked; `mean`, the plain area mean, is what the icon is
  // judged against, as the eye sees the picture.
  std::vector<float> value, mean;
  if (SameSize(image, w, h)) {
    value.resize(n);
    for (std::size_t k = 0; k < n; ++k) value[k] = Lightness(image.pixels[k], back);
    mean = value;
  } else {
    value = Shrunk(image, back, w, h, mean);
  }
  const auto [low, high] = std::minmax_element(value.begin(), value.end());
  // A nearly uniform picture is split at the middle and not dithered: the
  // error of one flat tone, passed on, would only scatter dots over it.
  const bool flat = *high - *low < LookFlatSpan;
  const float level = flat ? 128.0f : static_cast<float>(OtsuLevel(value));
  std::vector<uint8_t> best;
  if (flat) {
    best = Dithered(value, Lines(value, w, h, level), w, h, level, 0.0f);
  } else if (n <= static_cast<std::size_t>(PalmtopWidth) * PalmtopHeight) {
    best = ChooseInk(value, mean, w, h).black;
  } else {
    // Inked bigger than an icon (the icon saver inks whole pictures), seen
    // at 1:1: shading keeps its tone. A choice made at icon size, where a
    // plain threshold can win on outlines, wiped out a sky and its sun.
    best = Dithered(value, Lines(value, w, h, level), w, h, level, LookPictureShare);
  }
  for (std::size_t k = 0; k < n; ++k) ink.black[k] = (best[k] != 0) != (options.reverseVideo != 0);
  return ink;
}

int NearestStandardColour(Rgb colour) {
  int best = 0;
  int bestDistance = 0;
  for (int k = 0; k < ColourCount; ++k) {
    const Rgb& s = StandardPalette[static_cast<std::size_t>(k)];
    const int dr = colour.red - s.red, dg = colour.green - s.green, db = colour.blue - s.blue;
    const int distance = dr * dr + dg * dg + db * db;
    if (distance == 0) return k;  // the standard colours are distinct
    if (k == 0 || distance < bestDistance) {
      best = k;
      bestDistance = distance;
    }
  }
  return best;
}

uint8_t Luminance(Rgb colour) {
  return static_cast<uint8_t>((299 * colour.red + 587 * colour.green + 114 * colour.blue + 500) /
                              1000);
}

BitImage InkImage(const RgbaImage& image, const InkRule& rule, const ConversionOptions& options) {
  BitImage ink;
  ink.width = image.width;
  ink.height = image.height;
  ink.black.assign(image.pixels.size(), 0);
  const bool background = BackgroundBit(options);
  const bool reverse = options.reverseVideo != 0;
  const auto width = static_cast<std::size_t>(image.width);
  // The dither's errors for this row and the next, one slot of margin each side.
  std::vector<float> here(width + 2, 0.0f), next(width + 2, 0.0f);
  NearestCache nearest;
  for (int32_t y = 0; y < image.height; ++y) {
    for (int32_t x = 0; x < image.width; ++x) {
      const std::size_t at = static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x);
      const RgbaPixel& pixel = image.pixels[at];
      if (Transparent(pixel)) {
        ink.black[at] = background;
        continue;
      }
      const Rgb rgb{pixel.red, pixel.green, pixel.blue};
      bool black = false;
      if (rule.kind == InkThreshold) {
        black = Luminance(rgb) < rule.threshold;
      } else if (rule.kind == InkDither) {
        const std::size_t i = static_cast<std::size_t>(x) + 1;
        const float value = static_cast<float>(Luminance(rgb)) + here[i];
        black = value < 128.0f;
        const float error = value - (black ? 0.0f : 255.0f);
        // Only opaque pixels take error; what falls on a transparent one is lost.
        const auto opaque = [&](int32_t px, int32_t py) {
          return px >= 0 && px < image.width && py < image.height && !Transparent(image.At(px, py));
        };
        if (opaque(x + 1, y)) here[i + 1] += error * 7.0f / 16.0f;
        if (opaque(x - 1, y + 1)) next[i - 1] += error * 3.0f / 16.0f;
        if (opaque(x, y + 1)) next[i] += error * 5.0f / 16.0f;
        if (opaque(x + 1, y + 1)) next[i + 1] += error * 1.0f / 16.0f;
      } else {
        black = options.colours[static_cast<std::size_t>(nearest.Of(rgb))].selected != 0;
      }
      ink.black[at] = black != reverse;
    }
    std::swap(here, next);
    std::fill(next.begin(), next.end(), 0.0f);
  }
  return ink;
}

RgbaImage ScaleImage(const RgbaImage& image, int32_t w, int32_t h) {
  RgbaImage scaled = MakeRgbaImage(w, h);
  if (w <= 0 || h <= 0 || image.width <= 0 || image.height <= 0) return scaled;
  const auto across = Covers(image.width, w);
  const auto down = Covers(image.height, h);
  // One source row summed across at a time, added into each target row that
  // covers it: no buffer of the source's size.
  std::vector<Sum> row(static_cast<std::size_t>(w)), target(static_cast<std::size_t>(w));
  const double area = static_cast<double>(image.width) * static_cast<double>(image.height);
  for (int32_t t = 0; t < h; ++t) {
    const Cover& rows = down[static_cast<std::size_t>(t)];
    std::fill(target.begin(), target.end(), Sum{});
    for (std::size_t j = 0; j < rows.weights.size(); ++j) {
      const int32_t y = rows.first + static_cast<int32_t>(j);
      const auto weightDown = static_cast<double>(rows.weights[j]);
      for (int32_t x = 0; x < w; ++x) {
        const Cover& cover = across[static_cast<std::size_t>(x)];
        Sum sum;
        for (std::size_t k = 0; k < cover.weights.size(); ++k) {
          const RgbaPixel& p = image.At(cover.first + static_cast<int32_t>(k), y);
          const double a = static_cast<double>(p.alpha) * static_cast<double>(cover.weights[k]);
          sum.red += p.red * a;
          sum.green += p.green * a;
          sum.blue += p.blue * a;
          sum.alpha += a;
        }
        Sum& into = target[static_cast<std::size_t>(x)];
        into.red += sum.red * weightDown;
        into.green += sum.green * weightDown;
        into.blue += sum.blue * weightDown;
        into.alpha += sum.alpha * weightDown;
      }
    }
    for (int32_t x = 0; x < w; ++x) {
      const Sum& sum = target[static_cast<std::size_t>(x)];
      RgbaPixel& p = scaled.At(x, t);
      p.alpha = Clamp(sum.alpha / area);
      if (sum.alpha > 0) {
        p.red = Clamp(sum.red / sum.alpha);
        p.green = Clamp(sum.green / sum.alpha);
        p.blue = Clamp(sum.blue / sum.alpha);
      }
    }
  }
  return scaled;
}

Placement PlacementOf(int32_t width, int32_t height) {
  Placement place;
  if (width <= 0 || height <= 0) return place;
  // Wider than 44:32 fills the width, else the height.
  if (int64_t{width} * PalmtopHeight >= int64_t{height} * PalmtopWidth) {
    place.width = PalmtopWidth;
    place.height = static_cast<int32_t>(
        std::max<int64_t>(1, (int64_t{height} * PalmtopWidth * 2 + width) / (2 * int64_t{width})));
  } else {
    place.height = PalmtopHeight;
    place.width = static_cast<int32_t>(std::max<int64_t>(
        1, (int64_t{width} * PalmtopHeight * 2 + height) / (2 * int64_t{height})));
  }
  place.x = (PalmtopWidth - place.width) / 2;
  place.y = (PalmtopHeight - place.height) / 2;
  return place;
}

int16_t LostPicture(const RgbaImage& image, const ConversionOptions& options,
                    const PalmtopImage& icon) {
  const Placement place = PlacementOf(image.width, image.height);
  if (place.width == 0) return IconKeeps;
  const bool first = PalmtopPixel(icon, place.x, place.y);
  for (int32_t y = place.y; y < place.y + place.height; ++y)
    for (int32_t x = place.x; x < place.x + place.width; ++x)
      if (PalmtopPixel(icon, x, y) != first) return IconKeeps;
  const int back = options.blackBackground != 0 ? 0 : 255;
  int low = 255, high = 0;
  for (const RgbaPixel& p : image.pixels) {
    const int y = (2126 * p.red + 7152 * p.green + 722 * p.blue + 5000) / 10000;
    const int light = (y * p.alpha + back * (255 - p.alpha) + 127) / 255;
    low = std::min(low, light);
    high = std::max(high, light);
  }
  if (high - low < LostContrastSpan) return IconKeeps;
  return first ? IconFlooded : IconBlank;
}

void PlaceImage(const RgbaImage& image, const InkRule& rule, const ConversionOptions& options,
                PalmtopImage& icon) {
  icon = BlankPalmtopImage();
  // A row is built whole in the low 48 bits, column 0 at bit 47, then stored.
  constexpr int RowBits = 8 * static_cast<int>(PalmtopRowBytes);
  const uint64_t inside = ((uint64_t{1} << PalmtopWidth) - 1) << (RowBits - PalmtopWidth);
  const uint64_t background = BackgroundBit(options) ? inside : 0;
  const auto store = [&](int32_t y, uint64_t row) {
    const std::size_t at = PalmtopHeaderBytes + PalmtopRowBytes * static_cast<std::size_t>(y);
    for (std::size_t k = 0; k < PalmtopRowBytes; ++k)
      icon[at + k] = static_cast<uint8_t>(row >> (RowBits - 8 * static_cast<int>(k + 1)));
  };
  for (int32_t y = 0; y < PalmtopHeight; ++y) store(y, background);
  const Placement place = PlacementOf(image.width, image.height);
  if (place.width == 0) return;
  const bool same = place.width == image.width && place.height == image.height;
  const BitImage ink =
      rule.kind == InkLook
          ? LookImage(image, place.width, place.height, options)
          : InkImage(same ? image : ScaleImage(image, place.width, place.height), rule, options);
  const uint64_t covered = ((uint64_t{1} << ink.width) - 1) << (RowBits - place.x - ink.width);
  for (int32_t y = 0; y < ink.height; ++y) {
    uint64_t bits = 0;
    const uint8_t* row =
        ink.black.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(ink.width);
    for (int32_t x = 0; x < ink.width; ++x) bits = bits << 1 | uint64_t{row[x] != 0};
    store(place.y + y, (background & ~covered) | (bits << (RowBits - place.x - ink.width)));
  }
}

}  // namespace icons
