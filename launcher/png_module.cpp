// The PNG screenshot writer: libpng, loaded only with the first PNG.
#include <png.h>

#include <array>
#include <csetjmp>
#include <cstring>

#include "launcher/png_module.h"

namespace palmtop {

namespace {

// libpng reports through these: its message goes to the caller, never to
// standard error.
struct Failure {
  std::span<char> reason;
};

void OnError(png_structp png, png_const_charp message) {
  auto* failure = static_cast<Failure*>(png_get_error_ptr(png));
  if (!failure->reason.empty()) {
    std::strncpy(failure->reason.data(), message, failure->reason.size() - 1);
    failure->reason.back() = '\0';
  }
  png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

// Only trivially destructible objects live here: libpng's errors return
// through longjmp.
bool Write(std::FILE* file, const Framebuffer& picture, std::span<char> reason) {
  Failure failure{reason};
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, OnError, OnWarning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  std::array<uint8_t, ScreenStride> row{};
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, ScreenWidth, ScreenHeight, 1, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < ScreenHeight; ++y) {
    // In a grey PNG a 1 bit is white; on the screen it is ink.
    for (int i = 0; i < ScreenStride; ++i)
      row[static_cast<std::size_t>(i)] =
          static_cast<uint8_t>(~picture[static_cast<std::size_t>(y * ScreenStride + i)]);
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

constexpr PngModule Module{Write};

}  // namespace

}  // namespace palmtop

extern "C" __attribute__((visibility("default"))) const palmtop::PngModule* palmtop_png_module() {
  return &palmtop::Module;
}
