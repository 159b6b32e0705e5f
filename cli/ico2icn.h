#pragma once
// ico2icn: Windows icons of the 766-byte form to palmtop icons, in batch.

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

#include "cli/files.h"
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

// Reads and converts one file under `options` ("-": the standard input) and
// begins writing `output` into `pending`; `buffer` is the caller's, reused
// from file to file. A refused input writes nothing. `absent`: as for
// BeginWrite.
Outcome BeginConvert(const std::filesystem::path& input, const std::filesystem::path& output,
                     const icons::ConversionOptions& options, bool absent,
                     std::vector<uint8_t>& buffer, PendingWrite& pending);
// Puts the output of a BeginConvert that succeeded under its name.
Outcome FinishConvert(PendingWrite& pending);

// Both steps at once.
Outcome ConvertOne(const std::filesystem::path& input, const std::filesystem::path& output,
                   const icons::ConversionOptions& options, bool absent = false);

// The program: exit status 0 when every file was converted, 1 when any was
// refused or could not be written, 2 for a usage error.
int Ico2IcnMain(int argc, char** argv);

}  // namespace cli
