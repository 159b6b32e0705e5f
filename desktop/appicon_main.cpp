// appicon ICON.ICN OUT_DIR NAME: the application's icon drawn from a palmtop
// icon, for the desktop and the window:
//   OUT_DIR/hicolor/NxN/apps/NAME.png   at each of the theme's usual sizes
//   OUT_DIR/hicolor/scalable/apps/NAME.svg
//   OUT_DIR/window_icon.cpp             WindowIconRgba(), for the window
// Run by the build; not installed.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "desktop/render.h"
#include "desktop/window_icon.h"

namespace fs = std::filesystem;

namespace {

constexpr int ThemeSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

int Fail(const std::string& what) {
  std::fprintf(stderr, "appicon: %s\n", what.c_str());
  return 1;
}

// Spells the pixels out as a C++ array, so the window's icon is compiled in and needs no file at
// run time. Lines break after indexes 15, 31 and so on; the comma after the last number is allowed
// in an initialiser. The picture must have at least one byte, as an array cannot be empty.
std::string WindowIconSource(const desktop::Picture& icon) {
  std::string text =
      "// Made by the build (desktop/appicon) from the application's icon.\n"
      "#include \"desktop/window_icon.h\"\n\n"
      "namespace desktop {\n\nnamespace {\n\n"
      "constexpr uint8_t Pixels[] = {\n";
  for (std::size_t i = 0; i < icon.rgba.size(); ++i) {
    text += std::to_string(icon.rgba[i]);
    text += (i % 16 == 15) ? ",\n" : ",";
  }
  text +=
      "};\n\n}  // namespace\n\n"
      "std::span<const uint8_t> WindowIconRgba() {\n  return Pixels;\n}\n\n"
      "}  // namespace desktop\n";
  return text;
}

bool WriteText(const fs::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: appicon ICON.ICN OUT_DIR NAME\n");
    return 2;
  }
  const fs::path out = argv[2];
  const std::string name = argv[3];
  std::ifstream in(argv[1], std::ios::binary);
  // The buffer's size caps how much is read. A shorter file ends the read early, so gcount gives
  // the true length and the resize drops the unused zeros; a file that did not open leaves no
  // bytes at all.
  std::vector<uint8_t> bytes(icons::PalmtopReadLimit);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  icons::PalmtopImage image{};
  if (!icons::ReadPalmtopIcon(bytes, image).ok())
    return Fail(std::string(argv[1]) + ": not an icon");

  std::error_code error;
  for (const int size : ThemeSizes) {
    const std::string dimension = std::to_string(size) + "x" + std::to_string(size);
    const fs::path folder = out / "hicolor" / dimension / "apps";
    fs::create_directories(folder, error);
    // Each size is drawn anew from the palmtop icon, not scaled from another size's picture.
    const std::string why =
        desktop::WritePng(folder / (name + ".png"), desktop::AppIcon(image, size));
    if (!why.empty()) return Fail((folder / (name + ".png")).string() + ": " + why);
  }
  const fs::path scalable = out / "hicolor" / "scalable" / "apps";
  // The error is not tested here: if the folder is missing, opening the file in it fails and
  // WriteText answers false.
  fs::create_directories(scalable, error);
  if (!WriteText(scalable / (name + ".svg"), desktop::AppIconSvg(image)))
    return Fail((scalable / (name + ".svg")).string() + ": cannot write it");
  const desktop::Picture window = desktop::AppIcon(image, desktop::WindowIconSize);
  // The output directory exists by now, created as a parent of the theme folders.
  if (!WriteText(out / "window_icon.cpp", WindowIconSource(window)))
    return Fail((out / "window_icon.cpp").string() + ": cannot write it");
  return 0;
}
