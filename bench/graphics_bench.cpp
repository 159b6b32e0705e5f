// Put-image, the gallery's hot path: a whole saved screen put back, and a page
// of icons.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "palmtop/graphics.h"

namespace {

std::vector<uint8_t> Image(int width, int height) {
  std::vector<uint8_t> img = {1,
                              0,
                              1,
                              0,
                              static_cast<uint8_t>(width),
                              static_cast<uint8_t>(width >> 8),
                              static_cast<uint8_t>(height),
                              static_cast<uint8_t>(height >> 8)};
  uint32_t seed = 7;
  for (int i = 0; i < (width + 7) / 8 * height; ++i) {
    seed = seed * 1664525u + 1013904223u;
    img.push_back(static_cast<uint8_t>(seed >> 24));
  }
  return img;
}

void BM_PutImageFullScreen(benchmark::State& state) {
  palmtop::Screen screen;
  const auto img = Image(palmtop::ScreenWidth, palmtop::ScreenHeight);  // 16,008 bytes
  for (auto _ : state) {
    palmtop::GfxPutImage(screen, 0, 0, 0, img);
    benchmark::DoNotOptimize(screen.pixels.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PutImageFullScreen);

// 44 icons of 44 x 32 in an 11 x 4 grid at unaligned x, as the gallery lays
// them out; `rule` 0 is the common case, 3 the highlight path.
void BM_PutImageIconGrid(benchmark::State& state) {
  palmtop::Screen screen;
  const auto rule = static_cast<uint8_t>(state.range(0));
  const auto icon = Image(44, 32);
  for (auto _ : state) {
    for (int i = 0; i < 44; ++i) {
      const auto x = static_cast<int16_t>(3 + (i % 11) * 58);
      const auto y = static_cast<int16_t>(12 + (i / 11) * 46);
      palmtop::GfxPutImage(screen, rule, x, y, icon);
    }
    benchmark::DoNotOptimize(screen.pixels.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PutImageIconGrid)->Arg(0)->Arg(3);

void BM_GetImageFullScreen(benchmark::State& state) {
  palmtop::Screen screen;
  std::vector<uint8_t> buffer(16008);
  for (auto _ : state) {
    palmtop::GfxGetImage(screen, 0, 0, 639, 199, buffer);
    benchmark::DoNotOptimize(buffer.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_GetImageFullScreen);

}  // namespace
