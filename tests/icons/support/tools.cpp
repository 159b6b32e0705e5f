/*
 * Finds outside programs, moves raw bytes and RGBA pictures between memory and disk, and runs
 * ImageMagick for a second opinion on a picture. The finders return a path that callers put first
 * in a command line. ConvertReading takes such a path, has the program write a PNG beside the
 * input, and loads that through ReadRgbaPng.
 */
#include "support/tools.h"

#include <png.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "support/e2e.h"

namespace icontest {

namespace fs = std::filesystem;

std::optional<std::string> FindTool(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    const fs::path candidate = fs::path(dir) / name;
    // The first match in PATH order wins. An empty PATH element gives a bare relative name, so it
    // means the current directory.
    if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return std::nullopt;
}

std::optional<std::string> FindConvert() {
  if (::access("/usr/bin/convert", X_OK) == 0) return std::string("/usr/bin/convert");
  return FindTool("convert");
}

std::vector<uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

void WriteRgbaPng(const fs::path& path, const icons::RgbaImage& image) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGBA;
  // The row stride of 0 tells libpng that rows are packed tightly, top row first.
  png_image_write_to_file(&png, path.c_str(), 0, image.pixels.data(), 0, nullptr);
}

std::optional<icons::RgbaImage> ReadRgbaPng(const fs::path& path) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return std::nullopt;
  // Set after the begin call, which fills in the file's own format; libpng then converts to the
  // four 8-bit channels the buffer is sized for.
  png.format = PNG_FORMAT_RGBA;
  icons::RgbaImage image =
      icons::MakeRgbaImage(static_cast<int32_t>(png.width), static_cast<int32_t>(png.height));
  if (!png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr)) {
    png_image_free(&png);
    return std::nullopt;
  }
  return image;
}

std::optional<icons::RgbaImage> ConvertReading(const std::string& convert, const fs::path& path,
                                               int frame) {
  const fs::path out = path.string() + ".reading.png";
  // PNG32 forces an alpha channel even for an opaque picture.
  const e2e::RunResult run = e2e::Run({convert, path.string() + "[" + std::to_string(frame) + "]",
                                       "-depth", "8", "PNG32:" + out.string()});
  if (run.status != 0) return std::nullopt;
  return ReadRgbaPng(out);
}

}  // namespace icontest
