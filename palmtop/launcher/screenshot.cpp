#include "palmtop/screenshot.h"

#include <png.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>

namespace palmtop {

namespace {

bool EndsWith(const std::string& s, const char* suffix) {
  std::size_t n = std::strlen(suffix);
  return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

bool WritePbm(std::FILE* f, const Framebuffer& picture) {
  std::fprintf(f, "P4\n%d %d\n", ScreenWidth, ScreenHeight);
  return std::fwrite(picture.data(), 1, picture.size(), f) == picture.size();
}

bool WritePng(std::FILE* f, const Framebuffer& picture) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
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
  png_init_io(png, f);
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

}  // namespace

bool IsScreenshotName(const std::string& path) {
  return EndsWith(path, ".png") || EndsWith(path, ".pbm");
}

bool WriteScreenshot(const std::string& path, const Framebuffer& picture, std::string& error) {
  if (!IsScreenshotName(path)) {
    error = "screenshot must end in .png or .pbm: " + path;
    return false;
  }
  File f(std::fopen(path.c_str(), "wb"));
  if (!f) {
    error = "cannot write screenshot " + path + ": " + std::strerror(errno);
    return false;
  }
  bool ok = EndsWith(path, ".png") ? WritePng(f.get(), picture) : WritePbm(f.get(), picture);
  if (!ok || std::fflush(f.get()) != 0) {
    error = "cannot write screenshot " + path;
    return false;
  }
  return true;
}

}  // namespace palmtop
