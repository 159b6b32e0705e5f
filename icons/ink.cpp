#include "icons/ink.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <span>
#include <tuple>
#include <utility>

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

// Four floats as one vector of the compiler's own (GCC's and clang's): each
// lane is worked as the same scalar expression would be, to the same bits,
// four pixels a step.
using Four = float __attribute__((vector_size(16)));
constexpr std::size_t Lanes = 4;

Four Load(const float* from) {
  Four v{};
  std::memcpy(&v, from, sizeof v);
  return v;
}

void Store(float* to, Four v) {
  std::memcpy(to, &v, sizeof v);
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
  // Each value rounded half away from zero as lround does (exact in
  // double), without its call.
  for (const float v : values)
    count[static_cast<std::size_t>(static_cast<double>(std::clamp(v, 0.0f, 255.0f)) + 0.5)] += 1;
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

// The Lightness of `count` pixels into `out`, four a step: each lane worked
// as Lightness works one pixel. A pixel is read as one word, red the low
// byte, where the machine stores words so.
void LightnessOf(const RgbaPixel* pixels, std::size_t count, float back, float* out) {
  using Words = int32_t __attribute__((vector_size(16)));
  constexpr float PerAlpha = 1.0f / 255.0f;
  std::size_t x = 0;
  if constexpr (std::endian::native == std::endian::little) {
    for (; x + Lanes <= count; x += Lanes) {
      Words p{};
      std::memcpy(&p, pixels + x, sizeof p);
      const Four red = __builtin_convertvector(p & 0xFF, Four);
      const Four green = __builtin_convertvector(p >> 8 & 0xFF, Four);
      const Four blue = __builtin_convertvector(p >> 16 & 0xFF, Four);
      const Four alpha = __builtin_convertvector(p >> 24 & 0xFF, Four);
      const Four y = 0.2126f * red + 0.7152f * green + 0.0722f * blue;
      Store(out + x, back + (y - back) * (alpha * PerAlpha));
    }
  }
  for (; x < count; ++x) out[x] = Lightness(pixels[x], back);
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
  // The weights across, as doubles (whole numbers: the same values), one
  // run: target column tx's from start[tx].
  std::vector<std::size_t> start(width + 1, 0);
  std::vector<double> weights;
  for (std::size_t tx = 0; tx < width; ++tx) {
    for (const int64_t weight : across[tx].weights) weights.push_back(static_cast<double>(weight));
    start[tx + 1] = weights.size();
  }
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
        LightnessOf(pixels, light.size(), back, light.data());
        for (std::size_t tx = 0; tx < width; ++tx) {
          const float* from = light.data() + across[tx].first;
          const double* weight = weights.data() + start[tx];
          const std::size_t count = start[tx + 1] - start[tx];
          double s = 0;
          float dark = 255.0f;
          for (std::size_t i = 0; i < count; ++i) {
            s += static_cast<double>(from[i]) * weight[i];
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

// What the eye sees of the dots, and the windows of the structural
// similarity (SSIM) over it.
constexpr double SeenSigma = 1.0, WindowSigma = 1.5;
constexpr auto SeenRadius = static_cast<std::size_t>(3 * SeenSigma + 0.5);
constexpr auto WindowRadius = static_cast<std::size_t>(3 * WindowSigma + 0.5);

const Kernel& SeenKernel() {
  static const Kernel kernel = GaussianKernel(SeenSigma);
  return kernel;
}

const Kernel& WindowKernel() {
  static const Kernel kernel = GaussianKernel(WindowSigma);
  return kernel;
}

// `n` rounded up to whole vectors.
std::size_t Whole(std::size_t n) {
  return (n + Lanes - 1) / Lanes * Lanes;
}

std::size_t Size(int32_t n) {
  return static_cast<std::size_t>(n);
}

// Taps 0..R of `kernel` (radius R), each in every lane.
template <std::size_t R>
std::array<Four, R + 1> Taps(const Kernel& kernel) {
  std::array<Four, R + 1> taps{};
  for (std::size_t k = 0; k <= R; ++k) taps[k] = Four{} + kernel.taps[k];
  return taps;
}

// One row of `width` floats blurred across by `kernel` (of radius R),
// mirrored at its ends, into `out` (Whole(width) floats: the lanes past
// `width` are spare). `pad` (Whole(width) + 2 R floats) takes the row with
// its mirror image each side. Each pixel's sum: the middle tap, then each
// pair of taps of one weight from the outside in.
template <std::size_t R>
void BlurAcross(const float* row, int32_t width, const Kernel& kernel, float* pad, float* out) {
  constexpr auto r = static_cast<int32_t>(R);
  for (int32_t x = 0; x < r; ++x) {
    pad[x] = row[Mirror(x - r, width)];
    pad[Size(r + width + x)] = row[Mirror(width + x, width)];
  }
  std::copy_n(row, width, pad + r);
  const auto taps = Taps<R>(kernel);
  for (std::size_t x = 0; x < Whole(Size(width)); x += Lanes) {
    const float* at = pad + x;
    Four sum = taps[R] * Load(at + R);
    [&]<std::size_t... K>(std::index_sequence<K...>) {
      ((sum += taps[K] * (Load(at + K) + Load(at + 2 * R - K))), ...);
    }
    (std::make_index_sequence<R>{});
    Store(out + x, sum);
  }
}

// The `h` rows of `across` (`stride` floats apart) blurred down by
// `kernel` (of radius R), mirrored at the top and bottom, into `out`, `w`
// floats a row; a row's last vector spills past it into the next row, which
// overwrites it, so `out` holds Lanes floats more than the picture.
template <std::size_t R>
void BlurDown(const float* across, int32_t w, int32_t h, std::size_t stride, const Kernel& kernel,
              float* out) {
  const auto taps = Taps<R>(kernel);
  std::array<const float*, 2 * R + 1> rows{};
  for (int32_t y = 0; y < h; ++y) {
    for (std::size_t k = 0; k < rows.size(); ++k)
      rows[k] =
          across + Size(Mirror(y - static_cast<int32_t>(R) + static_cast<int32_t>(k), h)) * stride;
    float* to = out + Size(y) * Size(w);
    for (std::size_t x = 0; x < Whole(Size(w)); x += Lanes) {
      Four sum = taps[R] * Load(rows[R] + x);
      [&]<std::size_t... K>(std::index_sequence<K...>) {
        ((sum += taps[K] * (Load(rows[K] + x) + Load(rows[2 * R - K] + x))), ...);
      }
      (std::make_index_sequence<R>{});
      Store(to + x, sum);
    }
  }
}

// `image` (w x h) as the eye sees it: blurred by SeenKernel, rows then
// columns, the picture mirrored at its edges.
std::vector<float> Seen(const std::vector<float>& image, int32_t w, int32_t h) {
  const std::size_t stride = Whole(Size(w));
  std::vector<float> pad(stride + 2 * SeenRadius, 0.0f), across(stride * Size(h), 0.0f),
      out(image.size() + Lanes);
  for (std::size_t y = 0; y < Size(h); ++y)
    BlurAcross<SeenRadius>(image.data() + y * Size(w), w, SeenKernel(), pad.data(),
                           across.data() + y * stride);
  BlurDown<SeenRadius>(across.data(), w, h, stride, SeenKernel(), out.data());
  out.resize(image.size());
  return out;
}

// The across pass of the seen blur of an icon (paper 255, ink 0) by the
// pattern of the 2 SeenRadius + 1 pixels about each, bit j the pixel j -
// SeenRadius from it, 1 for ink: the blur's own sums, worked once.
using SeenPatterns = std::array<float, std::size_t{1} << (2 * SeenRadius + 1)>;

const SeenPatterns& SeenAcross() {
  static const SeenPatterns table = [] {
    const Kernel& kernel = SeenKernel();
    const auto radius = Size(kernel.radius);
    SeenPatterns sums{};
    for (std::size_t p = 0; p < sums.size(); ++p) {
      const auto light = [p](std::size_t j) { return (p >> j & 1) != 0 ? 0.0f : 255.0f; };
      float sum = kernel.taps[radius] * light(radius);
      for (std::size_t k = 0; k < radius; ++k)
        sum += kernel.taps[k] * (light(k) + light(2 * radius - k));
      sums[p] = sum;
    }
    return sums;
  }();
  return table;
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

// The ink of `value` (w x h) at `level`, share[k] of each pixel's error
// passed on by Floyd-Steinberg's weights, into black[k]; `line` pixels are
// ink whole and pass nothing on, so the dither never breaks a line. 1 is
// ink. `errors` holds 2 K (w + 2) floats. The K dithers run side by side,
// each in its own order: each pixel's error waits on the one before it, so
// one dither alone leaves the processor idle most of the time.
template <std::size_t K>
void DitherInto(const std::vector<float>& value, const std::vector<uint8_t>& line, int32_t w,
                int32_t h, float level, const std::array<float, K>& share,
                const std::array<uint8_t*, K>& black, std::span<float> errors) {
  const auto width = static_cast<std::size_t>(w);
  std::fill(errors.begin(), errors.end(), 0.0f);
  std::array<float*, K> here{}, next{};
  for (std::size_t k = 0; k < K; ++k) {
    here[k] = errors.data() + 2 * k * (width + 2);
    next[k] = here[k] + width + 2;
  }
  for (std::size_t y = 0; y < static_cast<std::size_t>(h); ++y) {
    std::array<float, K> carry{};  // the error passed right, held apart from the row's memory
    for (std::size_t x = 0; x < width; ++x) {
      const std::size_t at = y * width + x, i = x + 1;
      if (line[at] != 0) {
        for (std::size_t k = 0; k < K; ++k) {
          black[k][at] = 1;
          carry[k] = 0;
        }
        continue;
      }
      for (std::size_t k = 0; k < K; ++k) {
        const float v = value[at] + here[k][i] + carry[k];
        const bool ink = v < level;
        const float error = (v - (ink ? 0.0f : 255.0f)) * share[k];
        carry[k] = error * 7.0f / 16.0f;
        next[k][i - 1] += error * 3.0f / 16.0f;
        next[k][i] += error * 5.0f / 16.0f;
        next[k][i + 1] += error * 1.0f / 16.0f;
        black[k][at] = ink;
      }
    }
    for (std::size_t k = 0; k < K; ++k) {
      std::swap(here[k], next[k]);
      std::fill_n(next[k], width + 2, 0.0f);
    }
  }
}

// The same with no error passed on: a plain threshold, lines kept.
void ThresholdInto(const std::vector<float>& value, const std::vector<uint8_t>& line, float level,
                   uint8_t* black) {
  for (std::size_t at = 0; at < value.size(); ++at) black[at] = line[at] | (value[at] < level);
}

std::vector<uint8_t> Dithered(const std::vector<float>& value, const std::vector<uint8_t>& line,
                              int32_t w, int32_t h, float level, float share) {
  std::vector<uint8_t> black(value.size(), 0);
  if (share == 0) {
    ThresholdInto(value, line, level, black.data());
  } else {
    std::vector<float> errors(2 * (static_cast<std::size_t>(w) + 2));
    DitherInto<1>(value, line, w, h, level, {share}, {black.data()}, errors);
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

// Judging icons against one picture of at most an icon's pixels, each
// icon by its tone (the mean SSIM over windows of the two as the eye sees
// them) and by its outline (how well its black/white boundaries meet the
// picture's steps). Every buffer is sized once, for the picture.
//
// The outlines are worked as bits, one line of the picture to a word: its
// rows, or its columns when the rows are longer than a word (the counts
// are the same either way round).
class Judge {
 public:
  Judge(const std::vector<float>& mean, int32_t w, int32_t h)
      : w_(w), h_(h), stride_(Whole(Size(w))), rowsAcross_(w <= 64) {
    const std::size_t n = Size(w) * Size(h), plane = n + Lanes, across = stride_ * Size(h);
    const std::size_t pad = stride_ + 2 * WindowRadius;
    floats_.assign(7 * plane + 3 * across + 3 * pad + 2 * stride_, 0.0f);
    std::span<float> rest(floats_);
    const auto take = [&rest](std::size_t count) {
      const std::span<float> part = rest.first(count);
      rest = rest.subspan(count);
      return part.data();
    };
    for (float** p : {&seen_, &seenMean_, &seenSquare_, &icon_, &iconMean_, &iconSquare_, &cross_})
      *p = take(plane);
    for (float*& p : across_) p = take(across);
    for (float*& p : pad_) p = take(pad);
    for (float*& p : row_) p = take(stride_);
    columns_.resize(Size(w) + 2 * SeenRadius);
    for (std::size_t j = 0; j < columns_.size(); ++j)
      columns_[j] = Mirror(static_cast<int32_t>(j) - static_cast<int32_t>(SeenRadius), w);
    const std::size_t lines = Size(rowsAcross_ ? h : w);
    const int32_t length = rowsAcross_ ? w : h;
    mask_ = length >= 64 ? ~uint64_t{0} : (uint64_t{1} << length) - 1;
    words_.assign(6 * lines, 0);
    std::span<uint64_t> words(words_);
    for (std::span<uint64_t>* p : {&pictureSteps_, &pictureNear_, &ink_, &inkSteps_, &inkNear_}) {
      *p = words.first(lines);
      words = words.subspan(lines);
    }
    // The picture as the eye sees it, and its windows.
    for (std::size_t y = 0; y < Size(h); ++y)
      BlurAcross<SeenRadius>(mean.data() + y * Size(w), w, SeenKernel(), pad_[0],
                             across_[0] + y * stride_);
    BlurDown<SeenRadius>(across_[0], w, h, stride_, SeenKernel(), seen_);
    Window(seen_, seenMean_, seenSquare_, nullptr);
    // Its steps.
    Pack(Steps(mean, w, h).data(), pictureSteps_);
    Grow(pictureSteps_, pictureNear_);
    for (const uint64_t word : pictureSteps_) stepCount_ += std::popcount(word);
  }

  // The F1 score of the icon's boundaries against the picture's steps, each
  // matched within one pixel, or 0 when the picture has none.
  double Outline(const uint8_t* black) {
    Pack(black, ink_);
    const std::size_t lines = ink_.size();
    for (std::size_t i = 0; i < lines; ++i) {
      const uint64_t change = (ink_[i] ^ (ink_[i] >> 1)) & (mask_ >> 1);
      inkSteps_[i] = change | change << 1;
    }
    for (std::size_t i = 0; i + 1 < lines; ++i) {
      const uint64_t change = ink_[i] ^ ink_[i + 1];
      inkSteps_[i] |= change;
      inkSteps_[i + 1] |= change;
    }
    int32_t count = 0, iconMet = 0, pictureMet = 0;
    for (std::size_t i = 0; i < lines; ++i) {
      count += std::popcount(inkSteps_[i]);
      iconMet += std::popcount(inkSteps_[i] & pictureNear_[i]);
    }
    if (stepCount_ == 0 || count == 0) return 0;
    Grow(inkSteps_, inkNear_);
    for (std::size_t i = 0; i < lines; ++i)
      pictureMet += std::popcount(pictureSteps_[i] & inkNear_[i]);
    const double precision = static_cast<double>(iconMet) / count;
    const double recall = static_cast<double>(pictureMet) / stepCount_;
    return precision + recall == 0 ? 0 : 2 * precision * recall / (precision + recall);
  }

  // The mean SSIM of the icon and the picture, both as the eye sees them:
  // 1 for the same picture.
  double Tone(const uint8_t* black) {
    const SeenPatterns& patterns = SeenAcross();
    const auto width = Size(w_), edge = 2 * SeenRadius;
    for (std::size_t y = 0; y < Size(h_); ++y) {
      const uint8_t* row = black + y * width;
      float* out = across_[0] + y * stride_;
      uint32_t pattern = 0;
      for (std::size_t j = 0; j < edge; ++j) pattern |= uint32_t{row[Size(columns_[j])]} << (j + 1);
      for (std::size_t x = 0; x < width; ++x) {
        pattern = pattern >> 1 | uint32_t{row[Size(columns_[x + edge])]} << edge;
        out[x] = patterns[pattern];
      }
    }
    BlurDown<SeenRadius>(across_[0], w_, h_, stride_, SeenKernel(), icon_);
    Window(icon_, iconMean_, iconSquare_, cross_);
    constexpr float C1 = (0.01f * 255) * (0.01f * 255), C2 = (0.03f * 255) * (0.03f * 255);
    // Four sums side by side, as the blur's runs: the compiler makes them one
    // vector, where one sum would wait on each pixel's.
    std::array<float, 4> sums{};
    const std::size_t n = Size(w_) * Size(h_);
    std::size_t k = 0;
    const auto one = [&](std::size_t at) {
      const float ma = iconMean_[at], mb = seenMean_[at];
      const float va = iconSquare_[at] - ma * ma, vb = seenSquare_[at] - mb * mb;
      const float cov = cross_[at] - ma * mb;
      return ((2 * ma * mb + C1) * (2 * cov + C2)) / ((ma * ma + mb * mb + C1) * (va + vb + C2));
    };
    for (; k + 4 <= n; k += 4)
      for (std::size_t i = 0; i < 4; ++i) sums[i] += one(k + i);
    double sum = static_cast<double>(sums[0]) + sums[1] + sums[2] + sums[3];
    for (; k < n; ++k) sum += one(k);
    return sum / static_cast<double>(n);
  }

 private:
  // The windowed means and squares of `value`, and with `cross` its
  // windowed products with the picture as seen.
  void Window(const float* value, float* mean, float* square, float* cross) {
    const Kernel& kernel = WindowKernel();
    const auto width = Size(w_);
    for (std::size_t y = 0; y < Size(h_); ++y) {
      const float* v = value + y * width;
      const float* s = seen_ + y * width;
      for (std::size_t x = 0; x < width; ++x) row_[0][x] = v[x] * v[x];
      if (cross != nullptr)
        for (std::size_t x = 0; x < width; ++x) row_[1][x] = v[x] * s[x];
      BlurAcross<WindowRadius>(v, w_, kernel, pad_[0], across_[0] + y * stride_);
      BlurAcross<WindowRadius>(row_[0], w_, kernel, pad_[1], across_[1] + y * stride_);
      if (cross != nullptr)
        BlurAcross<WindowRadius>(row_[1], w_, kernel, pad_[2], across_[2] + y * stride_);
    }
    BlurDown<WindowRadius>(across_[0], w_, h_, stride_, kernel, mean);
    BlurDown<WindowRadius>(across_[1], w_, h_, stride_, kernel, square);
    if (cross != nullptr) BlurDown<WindowRadius>(across_[2], w_, h_, stride_, kernel, cross);
  }

  // `image`'s pixels (0 or 1) as bits, a line a word.
  void Pack(const uint8_t* image, std::span<uint64_t> lines) const {
    std::fill(lines.begin(), lines.end(), 0);
    const auto width = Size(w_);
    for (std::size_t y = 0; y < Size(h_); ++y)
      for (std::size_t x = 0; x < width; ++x) {
        const uint64_t bit = image[y * width + x];
        if (rowsAcross_)
          lines[y] |= bit << x;
        else
          lines[x] |= bit << y;
      }
  }

  // Pixels with a pixel of `mask` within one pixel (the eight around and
  // itself).
  void Grow(std::span<const uint64_t> mask, std::span<uint64_t> out) const {
    const auto spread = [this](uint64_t line) { return (line | line << 1 | line >> 1) & mask_; };
    const std::size_t lines = mask.size();
    uint64_t before = 0, here = spread(mask[0]);
    for (std::size_t i = 0; i < lines; ++i) {
      const uint64_t after = i + 1 < lines ? spread(mask[i + 1]) : 0;
      out[i] = before | here | after;
      before = here;
      here = after;
    }
  }

  int32_t w_, h_;
  std::size_t stride_;
  bool rowsAcross_;  // a line of bits is a row (else a column)
  std::vector<float> floats_;
  float* seen_ = nullptr;  // the picture as the eye sees it, w x h
  float* seenMean_ = nullptr;
  float* seenSquare_ = nullptr;
  float* icon_ = nullptr;  // an icon as the eye sees it
  float* iconMean_ = nullptr;
  float* iconSquare_ = nullptr;
  float* cross_ = nullptr;  // the windowed products of the two
  std::array<float*, 3> across_{}, pad_{};
  std::array<float*, 2> row_{};
  std::vector<int32_t> columns_;  // the column each of -SeenRadius..w + SeenRadius reads
  uint64_t mask_ = 0;             // the bits of a line
  std::vector<uint64_t> words_;
  std::span<uint64_t> pictureSteps_, pictureNear_, ink_, inkSteps_, inkNear_;
  int32_t stepCount_ = 0;
};

// The ink chosen for a picture that is not uniform (1 is ink): one of
// LookCandidates of it, split at its Otsu level (`level` for the picture
// itself).
std::vector<uint8_t> ChooseInk(const std::vector<float>& value, const std::vector<float>& mean,
                               int32_t w, int32_t h, float level) {
  const std::size_t n = value.size();
  Judge judge(mean, w, h);
  const bool anySharpened = std::any_of(LookCandidates.begin(), LookCandidates.end(),
                                        [](const LookCandidate& c) { return c.sharpened; });
  const std::vector<float> sharpened =
      anySharpened ? Sharpened(value, Seen(value, w, h)) : std::vector<float>{};
  std::vector<uint8_t> blacks(LookCandidates.size() * n);
  std::vector<float> errors(4 * (Size(w) + 2));
  std::array<double, LookCandidates.size()> outlines{};
  std::array<std::vector<uint8_t>, 2> lines;
  std::array<float, 2> splits{level, 0.0f};
  lines[0] = Lines(value, w, h, level);
  const auto blackOf = [&](std::size_t k) { return blacks.data() + k * n; };
  std::array<bool, LookCandidates.size()> done{};
  for (std::size_t k = 0; k < LookCandidates.size(); ++k) {
    if (done[k]) continue;
    const LookCandidate& look = LookCandidates[k];
    const std::vector<float>& source = look.sharpened ? sharpened : value;
    const std::size_t way = look.sharpened ? 1 : 0;
    if (lines[way].empty()) {
      splits[way] = static_cast<float>(OtsuLevel(source));
      lines[way] = Lines(source, w, h, splits[way]);
    }
    done[k] = true;
    if (look.share == 0) {
      ThresholdInto(source, lines[way], splits[way], blackOf(k));
      continue;
    }
    // Dithered with the next candidate of the same source, when there is one.
    std::size_t pair = k + 1;
    while (pair < LookCandidates.size() &&
           (done[pair] || LookCandidates[pair].sharpened != look.sharpened ||
            LookCandidates[pair].share == 0))
      ++pair;
    if (pair < LookCandidates.size()) {
      done[pair] = true;
      DitherInto<2>(source, lines[way], w, h, splits[way], {look.share, LookCandidates[pair].share},
                    {blackOf(k), blackOf(pair)}, errors);
    } else {
      DitherInto<1>(source, lines[way], w, h, splits[way], {look.share}, {blackOf(k)}, errors);
    }
  }
  for (std::size_t k = 0; k < LookCandidates.size(); ++k) outlines[k] = judge.Outline(blackOf(k));
  // Each candidate judged against the picture; on a tie the earlier (the
  // smaller share, which scatters fewer dots). Tone, the costly half of the
  // judgement, is at most 1: taken from the best outline down, the
  // candidates that cannot win even so are left out, and so is one the
  // same as an earlier, which ties with it.
  std::array<std::size_t, LookCandidates.size()> order{};
  for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t x, std::size_t y) { return outlines[x] > outlines[y]; });
  double bestScore = -1;
  std::size_t chosen = 0;
  for (const std::size_t k : order) {
    const double outline = LookOutlineWeight * outlines[k];
    if (outline + 1.0 + 1e-6 < bestScore) break;
    const uint8_t* black = blacks.data() + k * n;
    bool repeat = false;
    for (std::size_t j = 0; j < k && !repeat; ++j)
      repeat = std::equal(black, black + n, blacks.data() + j * n);
    if (repeat) continue;
    const double score = judge.Tone(black) + outline;
    if (score > bestScore || (score == bestScore && k < chosen)) {
      bestScore = score;
      chosen = k;
    }
  }
  const auto first = blacks.begin() + static_cast<std::ptrdiff_t>(chosen * n);
  return std::vector<uint8_t>(first, first + static_cast<std::ptrdiff_t>(n));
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
    LightnessOf(image.pixels.data(), n, back, value.data());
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
    best = ChooseInk(value, mean, w, h, level);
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
