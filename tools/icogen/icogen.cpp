// icogen ART_DIR OUT_DIR: writes OUT_DIR/NAME.ICO for every ART_DIR/name.txt.
// Exit status 0 when every file was written, 1 otherwise.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/icogen/art.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: icogen ART_DIR OUT_DIR\n");
    return 1;
  }
  const fs::path artDir = argv[1];
  const fs::path outDir = argv[2];
  std::error_code ec;
  std::vector<fs::path> arts;
  // With ec, a directory that cannot be opened gives an end iterator instead of throwing, so the
  // loop body never runs and the test below reports it.
  for (const auto& entry : fs::directory_iterator(artDir, ec))
    if (entry.is_regular_file() && entry.path().extension() == ".txt") arts.push_back(entry.path());
  if (ec || arts.empty()) {
    std::fprintf(stderr, "icogen: no .txt art in %s\n", artDir.c_str());
    return 1;
  }
  // Directory order is unspecified; sorting keeps the order of work and messages the same between
  // runs.
  std::sort(arts.begin(), arts.end());
  fs::create_directories(outDir, ec);

  int failures = 0;
  for (const fs::path& art : arts) {
    const std::string name = icogen::IconFileName(art.stem().string());
    // A failed open sets failbit without eofbit, which the read test below relies on. Binary mode
    // keeps carriage returns for ParseArt to strip.
    std::ifstream in(art, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    icons::WindowsPixels pixels;
    // Doubles as the success flag: ParseArt's result can be ignored because it fills error
    // whenever it returns false.
    std::string error;
    if (name.empty()) {
      error = "its name is no DOS name";
    } else if (!in.good() && !in.eof()) {
      error = "cannot be read";
    } else {
      icogen::ParseArt(text, pixels, error);
    }
    if (!error.empty()) {
      std::fprintf(stderr, "icogen: %s: %s\n", art.c_str(), error.c_str());
      ++failures;
      continue;
    }
    const auto file = icons::MakeWindowsIcon(pixels);
    const fs::path target = outDir / name;
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.data()),
              static_cast<std::streamsize>(file.size()));
    // Closing flushes the buffer, so a late write failure shows in the test below.
    out.close();
    if (!out) {
      std::fprintf(stderr, "icogen: cannot write %s\n", target.c_str());
      ++failures;
    }
  }
  return failures == 0 ? 0 : 1;
}
