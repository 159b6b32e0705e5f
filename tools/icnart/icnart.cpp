// icnart ART_DIR OUT_DIR: turns every NAME.txt of ART_DIR, 32 lines of 44
// characters ('#' black, '.' white), into OUT_DIR/NAME.ICN, the name in
// capitals. Refuses art of another size or with other characters, naming the
// file and line, so a slip in the artwork stops the build.

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "icons/palmtop_icon.h"

namespace fs = std::filesystem;

namespace {

bool Fail(const fs::path& file, int line, const std::string& what) {
  std::fprintf(stderr, "icnart: %s:%d: %s\n", file.c_str(), line, what.c_str());
  return false;
}

bool ReadArt(const fs::path& file, icons::PalmtopImage& image) {
  std::ifstream in(file);
  if (!in) return Fail(file, 0, "cannot read");
  image = icons::BlankPalmtopImage();
  std::string row;
  int y = 0;
  while (std::getline(in, row)) {
    // Art saved with CR LF line ends would otherwise have rows of 45 characters.
    if (!row.empty() && row.back() == '\r') row.pop_back();
    // Checked before the width, so anything after row 32, even an empty line, is reported as a row
    // too many. The newline that ends row 32 does not count as another row.
    if (y >= icons::PalmtopHeight) return Fail(file, y + 1, "more than 32 rows");
    if (row.size() != static_cast<std::size_t>(icons::PalmtopWidth))
      return Fail(file, y + 1, "a row must be 44 characters");
    for (int x = 0; x < icons::PalmtopWidth; ++x) {
      const char c = row[static_cast<std::size_t>(x)];
      if (c != '#' && c != '.') return Fail(file, y + 1, "only '#' and '.' are art");
      icons::SetPalmtopPixel(image, x, y, c == '#');
    }
    ++y;
  }
  // Here y is the number of rows read, which is also the last line of the file.
  if (y != icons::PalmtopHeight) return Fail(file, y, "fewer than 32 rows");
  return true;
}

std::string IconName(const fs::path& art) {
  std::string name = art.stem().string();
  // toupper is undefined for negative values, so each character is taken as unsigned.
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return name + ".ICN";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: icnart ART_DIR OUT_DIR\n");
    return 2;
  }
  const fs::path artDir = argv[1];
  const fs::path outDir = argv[2];
  std::error_code error;
  fs::create_directories(outDir, error);
  std::vector<fs::path> arts;
  // If the folder cannot be opened, the loop has nothing to visit and `error` is looked at
  // afterwards.
  for (const auto& entry : fs::directory_iterator(artDir, error))
    if (entry.path().extension() == ".txt") arts.push_back(entry.path());
  if (error) {
    std::fprintf(stderr, "icnart: %s: %s\n", artDir.c_str(), error.message().c_str());
    return 1;
  }
  // Directory order is unspecified; sorting makes the same bad file the first one reported on each
  // run.
  std::sort(arts.begin(), arts.end());
  for (const fs::path& art : arts) {
    // DOS names have at most 8 characters before the extension.
    if (art.stem().string().size() > 8) {
      Fail(art, 0, "the name must fit 8 characters");
      return 1;
    }
    icons::PalmtopImage image;
    // The first bad file ends the run with status 1. Icons written before it stay in OUT_DIR.
    if (!ReadArt(art, image)) return 1;
    const icons::PalmtopImage bytes = icons::WritePalmtopIcon(image);
    std::ofstream out(outDir / IconName(art), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) {
      std::fprintf(stderr, "icnart: cannot write %s\n", (outDir / IconName(art)).c_str());
      return 1;
    }
  }
  return 0;
}
