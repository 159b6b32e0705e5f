#pragma once
// ico2icn: Windows icons of the 766-byte form to palmtop icons, in batch.

#include <filesystem>
#include <string_view>

#include "icons/check.h"
#include "icons/colour_rule.h"

namespace cli {

using icons::MessageCannotCreate;
using icons::MessageCannotWrite;

// What became of one file: `message` empty on success, else the icon layer's
// refusal of the input, or one of the two above about the output.
struct Outcome {
  std::string_view message;
  bool aboutOutput = false;
  bool ok() const { return message.empty(); }
};

// Converts one file under `options` and writes `output` through a temporary
// file. A refused input writes nothing. `absent`: as for WriteReplacing.
Outcome ConvertOne(const std::filesystem::path& input, const std::filesystem::path& output,
                   const icons::ConversionOptions& options, bool absent = false);

// The program: exit status 0 when every file was converted, 1 when any was
// refused or could not be written, 2 for a usage error.
int Ico2IcnMain(int argc, char** argv);

}  // namespace cli
