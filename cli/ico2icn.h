#pragma once
// ico2icn: Windows icons and cursors of every kind, and PNG and BMP pictures,
// to palmtop icons, in batch.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "cli/files.h"
#include "cli/run.h"
#include "icons/check.h"
#include "icons/colour_rule.h"
#include "icons/icon_file.h"
#include "icons/ink.h"
#include "icons/picture.h"

namespace cli {

using icons::MessageCannotCreate;
using icons::MessageCannotWrite;

// The largest input read: a picture of the icon layer's largest size is far
// smaller. A longer file (or an endless standard input) is refused unread.
constexpr std::size_t InputSizeLimit = std::size_t{256} << 20;
inline constexpr std::string_view MessageTooLarge = "larger than 256 MB, not read";

// Everything the options choose: which image, and how its colours become ink.
struct Conversion {
  icons::ImageChoice choice;
  icons::InkRule rule{icons::InkLook};  // --colours, --threshold, --dither choose another
  icons::ConversionOptions options;
};

// What one thread keeps from file to file.
struct Converter {
  std::vector<uint8_t> buffer;
  icons::RgbaImage picture;
  int16_t lost = icons::IconKeeps;  // of the last conversion (icons::LostPicture)
};

// The file's bytes, or the message of the failed read.
ReadResult ReadInput(const std::filesystem::path& input, std::vector<uint8_t>& buffer,
                     std::string& message);

// The palmtop icon of one file's bytes under `conversion`: the chosen image
// of an icon or cursor file, or the whole picture, placed and inked by the
// icon layer. Answers "" or the refusal.
std::string ConvertBytes(std::span<const uint8_t> bytes, const Conversion& conversion,
                         Converter& converter, icons::PalmtopImage& icon);

// Reads and converts one file ("-": the standard input) and begins writing
// `output` into `pending`. A refused input writes nothing. `absent`: as for
// BeginWrite.
Outcome BeginConvert(const std::filesystem::path& input, const std::filesystem::path& output,
                     const Conversion& conversion, bool absent, Converter& converter,
                     PendingWrite& pending);
// Puts the output of a BeginConvert that succeeded under its name.
Outcome FinishConvert(PendingWrite& pending);

// Both steps at once.
Outcome ConvertOne(const std::filesystem::path& input, const std::filesystem::path& output,
                   const Conversion& conversion = {}, bool absent = false);

// The images of an icon or cursor file, one line each in icotool -l's words
// with the format added ("--icon --index=1 --width=32 --height=32
// --bit-depth=4 --palette-size=16 --format=dib"); a PNG or BMP picture as
// one line ("--picture --width=48 --height=48 --format=png"). Answers "" or
// the refusal.
std::string ListImages(std::span<const uint8_t> bytes, std::string& lines);

// The program: exit status 0 when every file was converted, 1 when any was
// refused or could not be written, 2 for a usage error.
int Ico2IcnMain(int argc, char** argv);

}  // namespace cli
