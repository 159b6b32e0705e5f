// Holds the quick PNG reader to libpng's on real files: every PNG picture,
// and every PNG image inside an icon or cursor, of the files named one a line
// on standard input is read by both; the counts go to standard output and
// each file whose pixels or verdict differ to standard error.
//
//   find DIR -type f | ico2icn_png_paths
//
// Exit status 0 when nothing differs.

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "icons/icon_file.h"
#include "icons/png_quick.h"

namespace {

struct Counts {
  long files = 0, pngs = 0, inIcons = 0, quick = 0, refused = 0, differ = 0;
};

void Compare(std::span<const uint8_t> png, const std::string& name, Counts& counts) {
  ++counts.pngs;
  icons::RgbaImage slow, quick;
  const icons::Verdict verdict = icons::LibpngReadPng(png, slow);
  const bool taken = icons::QuickReadPng(png, quick);
  if (!verdict.ok()) ++counts.refused;
  if (taken) ++counts.quick;
  if (taken && (!verdict.ok() || quick.width != slow.width || quick.height != slow.height ||
                quick.pixels != slow.pixels)) {
    ++counts.differ;
    std::cerr << "differs: " << name << "\n";
  }
}

}  // namespace

int main() {
  if (!icons::HasQuickPngReader()) {
    std::cerr << "this build has no quick PNG reader\n";
    return 2;
  }
  Counts counts;
  std::string name;
  while (std::getline(std::cin, name)) {
    std::ifstream in(name, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    ++counts.files;
    const int16_t kind = icons::FileKind(bytes);
    if (kind == icons::KindPng) {
      Compare(bytes, name, counts);
    } else if (kind == icons::KindIcon || kind == icons::KindCursor) {
      icons::IconFile file;
      if (!icons::ReadIconFile(bytes, file).ok()) continue;
      for (const icons::IconEntry& entry : file.entries) {
        if (entry.format != icons::FormatPng) continue;
        ++counts.inIcons;
        Compare(std::span(bytes).subspan(entry.offset, entry.size),
                name + " entry " + std::to_string(entry.index), counts);
      }
    }
  }
  std::printf(
      "%ld files, %ld PNGs compared (%ld of them inside icons; %ld refused by libpng), %ld read by "
      "the quick reader, %ld differ\n",
      counts.files, counts.pngs, counts.inIcons, counts.refused, counts.quick, counts.differ);
  return counts.differ == 0 ? 0 : 1;
}
