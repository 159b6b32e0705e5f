// Converting one 766-byte Windows icon to a palmtop image; target under 2 us.

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "icons/windows_icon.h"

namespace {

std::vector<uint8_t> SomeIcon() {
  std::mt19937 random(1);
  icons::WindowsPixels pixels;
  for (std::size_t y = 0; y < 32; ++y)
    for (std::size_t x = 0; x < 32; ++x) {
      pixels.colour[y][x] = static_cast<uint8_t>(random() % 16);
      pixels.transparent[y][x] = random() % 4 == 0;
    }
  const auto file = icons::MakeWindowsIcon(pixels);
  return {file.begin(), file.end()};
}

void BM_ConvertWindowsIcon(benchmark::State& state) {
  const std::vector<uint8_t> icon = SomeIcon();
  icons::ConversionOptions options;
  options.colours[9].selected = 1;
  options.reverseVideo = 1;
  icons::PalmtopImage image{};
  for (auto _ : state) {
    benchmark::DoNotOptimize(icons::ConvertWindowsIcon(icon, options, image));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ConvertWindowsIcon);

void BM_CheckPalmtopIcon(benchmark::State& state) {
  const icons::PalmtopImage file = icons::WritePalmtopIcon(icons::BlankPalmtopImage());
  for (auto _ : state) benchmark::DoNotOptimize(icons::CheckPalmtopIcon(file));
}
BENCHMARK(BM_CheckPalmtopIcon);

}  // namespace
