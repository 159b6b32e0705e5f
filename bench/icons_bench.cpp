// Converting one 766-byte Windows icon to a palmtop image; target under 2 us.
// Reading a multi-image 256-pixel PNG icon and scaling it; under 1 ms.

#include <benchmark/benchmark.h>
#include <png.h>

#include <algorithm>
#include <random>
#include <vector>

#include "icons/icon_file.h"
#include "icons/icon_records.h"
#include "icons/ink.h"
#include "icons/png_quick.h"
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

namespace {

// A multi-image icon as today's tools write one: PNG images of 256, 48 and
// 16 pixels of an icon-like picture (a shaded disc with a soft edge of
// alpha, a flat band across it); `grain` adds photo-like noise, which
// compresses worse and so takes longer to inflate.
std::vector<uint8_t> PngIconFile(int grainLevel) {
  std::mt19937 random(8);
  std::vector<std::vector<uint8_t>> images;
  for (const int side : {256, 48, 16}) {
    icons::RgbaImage picture = icons::MakeRgbaImage(side, side);
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x) {
        const int grain =
            grainLevel > 0 ? static_cast<int>(random() % static_cast<unsigned>(grainLevel)) : 0;
        const bool band = y > side / 3 && y < side / 2;
        const int dx = x - side / 2, dy = y - side / 2;
        const int edge = side * side / 4 - (dx * dx + dy * dy);
        if (band) {
          picture.At(x, y) = {30, 60, 200, static_cast<uint8_t>(std::clamp(edge, 0, 255))};
          continue;
        }
        picture.At(x, y) = {static_cast<uint8_t>((x * 200 / side + grain) % 256),
                            static_cast<uint8_t>((y * 180 / side + grain) % 256),
                            static_cast<uint8_t>(((x + y) * 100 / side + grain) % 256),
                            static_cast<uint8_t>(std::clamp(edge, 0, 255))};
      }
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(side);
    png.height = static_cast<png_uint_32>(side);
    png.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    png_image_write_to_memory(&png, nullptr, &size, 0, picture.pixels.data(), 0, nullptr);
    std::vector<uint8_t> bytes(size);
    png_image_write_to_memory(&png, bytes.data(), &size, 0, picture.pixels.data(), 0, nullptr);
    bytes.resize(size);
    images.push_back(std::move(bytes));
  }
  std::vector<uint8_t> file(6 + 16 * images.size());
  icons::StoreRecord(file, 0,
                     icons::IconDirRecord{
                         .reserved = 0, .type = 1, .count = static_cast<uint16_t>(images.size())});
  std::size_t offset = file.size();
  for (std::size_t k = 0; k < images.size(); ++k) {
    icons::IconDirEntryRecord entry;
    entry.planes = 1;
    entry.bitCount = 32;
    entry.bytesInRes = static_cast<uint32_t>(images[k].size());
    entry.imageOffset = static_cast<uint32_t>(offset);
    icons::StoreRecord(file, 6 + 16 * k, entry);
    offset += images[k].size();
  }
  for (const auto& image : images) file.insert(file.end(), image.begin(), image.end());
  return file;
}

// The 256-pixel image of a multi-image PNG icon: its directory read, the
// image decoded, scaled to 32 x 32 and dithered; target under 1 ms. The
// argument is the grain: 0 for an icon, 24 for a photo.
void BM_ReadAndScale256PixelPngIcon(benchmark::State& state) {
  const std::vector<uint8_t> file = PngIconFile(static_cast<int>(state.range(0)));
  const icons::ImageChoice choice{0, 256};
  icons::PalmtopImage icon{};
  for (auto _ : state) {
    icons::RgbaImage image;
    if (!icons::ReadIconOrPicture(file, choice, image).ok()) state.SkipWithError("refused");
    icons::PlaceImage(image, {icons::InkDither, 0}, icons::ConversionOptions{}, icon);
    benchmark::DoNotOptimize(icon);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReadAndScale256PixelPngIcon)->Arg(0)->Arg(24)->Unit(benchmark::kMicrosecond);

// The same file under the default choice: the 48-pixel image, scaled.
void BM_ReadAndScaleDefaultChoice(benchmark::State& state) {
  const std::vector<uint8_t> file = PngIconFile(0);
  icons::PalmtopImage icon{};
  for (auto _ : state) {
    icons::RgbaImage image;
    if (!icons::ReadIconOrPicture(file, {}, image).ok()) state.SkipWithError("refused");
    icons::PlaceImage(image, {}, icons::ConversionOptions{}, icon);
    benchmark::DoNotOptimize(icon);
  }
}
BENCHMARK(BM_ReadAndScaleDefaultChoice)->Unit(benchmark::kMicrosecond);

// The 256-pixel PNG of that icon decoded alone, by ReadPng (its quick
// reader, argument 1) and by libpng (0); the grain as above.
void BM_DecodePng256(benchmark::State& state) {
  const std::vector<uint8_t> file = PngIconFile(static_cast<int>(state.range(1)));
  icons::IconFile icon;
  if (!icons::ReadIconFile(file, icon).ok()) state.SkipWithError("refused");
  const icons::IconEntry& entry = icon.entries.front();
  const auto png = std::span(file).subspan(entry.offset, entry.size);
  icons::RgbaImage image;
  for (auto _ : state) {
    const bool read = state.range(0) == 1 ? icons::ReadPng(png, image).ok()
                                          : icons::LibpngReadPng(png, image).ok();
    if (!read) state.SkipWithError("refused");
    benchmark::DoNotOptimize(image.pixels.data());
  }
  state.SetBytesProcessed(state.iterations() * int64_t{256 * 256 * 4});
}
BENCHMARK(BM_DecodePng256)->ArgsProduct({{0, 1}, {0, 24}})->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// The default rule on a picture of shaded, soft-edged shapes: a 32-pixel
// icon (inked as it is), a 256-pixel
// icon and a 1920 x 1080 photo-sized picture, shrunk and inked.
icons::RgbaImage ShadedPicture(int32_t width, int32_t height) {
  icons::RgbaImage picture = icons::MakeRgbaImage(width, height);
  std::mt19937 random(3);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      const int64_t dx = x - width / 2, dy = y - height / 2, r = std::min(width, height) / 2;
      const auto edge = static_cast<int>(std::clamp<int64_t>(r * r - dx * dx - dy * dy, 0, 255));
      const auto grain = static_cast<int>(random() % 16);
      picture.At(x, y) = {static_cast<uint8_t>((x * 200 / width + grain) % 256),
                          static_cast<uint8_t>((y * 180 / height + grain) % 256),
                          static_cast<uint8_t>(((x + y) * 100 / (width + height)) % 256),
                          static_cast<uint8_t>(edge)};
    }
  return picture;
}

void BM_LookImage(benchmark::State& state) {
  const icons::RgbaImage picture =
      ShadedPicture(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)));
  const icons::Placement place = icons::PlacementOf(picture.width, picture.height);
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        icons::LookImage(picture, place.width, place.height, icons::ConversionOptions{}));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LookImage)
    ->Args({32, 32})
    ->Args({256, 256})
    ->Args({1920, 1080})
    ->Unit(benchmark::kMicrosecond);

// As the icon saver inks a whole picture: at its own size.
void BM_LookImageAtItsOwnSize(benchmark::State& state) {
  const icons::RgbaImage picture = ShadedPicture(1920, 1080);
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        icons::LookImage(picture, picture.width, picture.height, icons::ConversionOptions{}));
  }
}
BENCHMARK(BM_LookImageAtItsOwnSize)->Unit(benchmark::kMillisecond);

}  // namespace
