#pragma once
// icn2png: palmtop icons to PNG pictures, one per icon or a contact sheet of
// a directory.

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

#include "cli/picture.h"
#include "icons/palmtop_icon.h"

namespace cli {

constexpr int ScaleLimit = 64;

// Reads and checks one palmtop icon ("-": the standard input) through the
// caller's `buffer`. Answers "" and fills `image`, or the icon layer's message
// ("File does not exist" when it is not there).
std::string_view ReadIcon(const std::filesystem::path& path, icons::PalmtopImage& image,
                          std::vector<uint8_t>& buffer);

// The palmtop icons of a directory (regular files, links followed, with names
// ending in .ICN in any case), in the order DOS lists them: by their names in
// capitals. Refused files are left out and reported through `refused` (path,
// message).
std::vector<SheetIcon> ReadIconDirectory(
    const std::filesystem::path& directory,
    std::vector<std::pair<std::filesystem::path, std::string_view>>& refused);

// The program: exit status 0 when every picture was written, 1 when any icon
// was refused or a picture could not be written, 2 for a usage error.
int Icn2PngMain(int argc, char** argv);

}  // namespace cli
