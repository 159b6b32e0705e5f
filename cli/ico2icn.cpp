#include "cli/ico2icn.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

#include "cli/args.h"
#include "cli/batch.h"
#include "cli/colours.h"
#include "cli/files.h"
#include "icons/windows_icon.h"
#include "palmtop/version.h"

namespace cli {

namespace fs = std::filesystem;

namespace {

constexpr const char* Usage =
    "usage: ico2icn [--colours LIST] [--background] [--reverse] FILE.ICO... [-o DIR|-]\n";

constexpr const char* Help =
    "Converts Windows icons (32 x 32, 16 colours, 766 bytes) to palmtop icons\n"
    "(.ICN, 44 x 32, one bit), by the same rule as LOOKSEE's Convert.\n"
    "\n"
    "  --colours LIST  the colours that turn black, by number (0-15) or name,\n"
    "                  separated by commas: \"0,8\" or \"black,dark grey\";\n"
    "                  default: black only. Names: black, dark red, dark green,\n"
    "                  brown, dark blue, dark purple, grey blue, light grey,\n"
    "                  dark grey, red, bright green, yellow, bright blue,\n"
    "                  light purple, light blue, white\n"
    "  --background    black background (transparent pixels and margins)\n"
    "  --reverse       reverse video: every bit inverted, background included\n"
    "  -o DIR          write the icons into DIR (made when missing); default:\n"
    "                  beside each input. -o - writes the one icon given to the\n"
    "                  standard output\n"
    "  --help          this text\n"
    "  --version       the program's name and version\n"
    "\n"
    "A FILE of - is the standard input (with -o -). Each output is the input's\n"
    "name with its extension replaced by .ICN; a file of that name in any case\n"
    "is replaced, through a temporary file and a rename (through a symbolic\n"
    "link, the file it points to; a device or FIFO is written straight). Two\n"
    "inputs that would give one output: the second is not converted. A refused\n"
    "input is reported on standard error with the browser's message and\n"
    "nothing is written for it. Exit status: 0 all converted, 1 some refused or\n"
    "not written, 2 usage error.\n";

int UsageError(const std::string& message) {
  std::fprintf(stderr, "ico2icn: %s\n%s", message.c_str(), Usage);
  return 2;
}

}  // namespace

Outcome BeginConvert(const fs::path& input, const fs::path& output,
                     const icons::ConversionOptions& options, bool absent,
                     std::vector<uint8_t>& buffer, PendingWrite& pending) {
  const ReadResult read = ReadInto(input, buffer, icons::WindowsReadLimit);
  if (!read.ok()) return {ReadErrorMessage(read.error, icons::MessageIcoNotFound)};
  icons::PalmtopImage image = icons::BlankPalmtopImage();
  const icons::Check check =
      icons::ConvertWindowsIcon(std::span(buffer).first(read.size), options, image);
  if (!check.ok()) return {check.message};
  const icons::PalmtopImage file = icons::WritePalmtopIcon(image);
  pending = BeginWrite(output, file, absent);
  return {};
}

Outcome FinishConvert(PendingWrite& pending) {
  switch (FinishWrite(pending)) {
    case WriteResult::Written:
      return {};
    case WriteResult::CannotCreate:
      return {MessageCannotCreate, true};
    case WriteResult::CannotWrite:
      return {MessageCannotWrite, true};
  }
  return {MessageCannotWrite, true};
}

Outcome ConvertOne(const fs::path& input, const fs::path& output,
                   const icons::ConversionOptions& options, bool absent) {
  std::vector<uint8_t> buffer;
  PendingWrite pending;
  const Outcome outcome = BeginConvert(input, output, options, absent, buffer, pending);
  return outcome.ok() ? FinishConvert(pending) : outcome;
}

int Ico2IcnMain(int argc, char** argv) {
  icons::ConversionOptions options;
  fs::path outputDir;
  CommandLine line(argc, argv);
  std::string_view text;
  auto value = [&](std::string_view name, std::string_view& out) { return line.Value(name, out); };
  while (line.Next()) {
    const std::string_view arg = line.arg();
    if (arg == "--help" || arg == "-h") {
      std::fputs(Usage, stdout);
      std::fputs(Help, stdout);
      return 0;
    } else if (arg == "--version") {
      std::printf("ico2icn %s\n", palmtop::ProjectVersion);
      return 0;
    } else if (arg == "--background") {
      options.blackBackground = 1;
    } else if (arg == "--reverse") {
      options.reverseVideo = 1;
    } else if (value("--colours", text) || value("--colors", text)) {
      std::string error;
      if (!ParseColourList(text, options.colours, error)) return UsageError(error);
    } else if (value("-o", text) || value("--output", text)) {
      if (text.empty()) return UsageError("-o needs a directory");
      outputDir = text;
    } else if (line.missing()) {
      return UsageError(std::string(arg) + " needs a value");
    } else {
      return UsageError("unknown option " + std::string(arg));
    }
  }
  const std::vector<fs::path>& inputs = line.inputs();
  if (inputs.empty()) return UsageError("no icon files given");
  const bool toStandardOutput = IsStandardStream(outputDir);
  if (toStandardOutput && inputs.size() != 1) return UsageError("-o - takes one icon file");
  for (const fs::path& input : inputs)
    if (IsStandardStream(input) && !toStandardOutput)
      return UsageError("the standard input has no name to give its icon: add -o -");

  if (!outputDir.empty() && !toStandardOutput) {
    std::error_code ec;
    fs::create_directories(outputDir, ec);
    if (!fs::is_directory(outputDir, ec)) {
      std::fprintf(stderr, "ico2icn: %s: not a directory\n", outputDir.c_str());
      return 1;
    }
  }

  OutputNames names(outputDir);
  std::vector<OutputName> outputs;
  outputs.reserve(inputs.size());
  for (const fs::path& input : inputs)
    outputs.push_back(toStandardOutput ? OutputName{outputDir, false, {}}
                                       : names.For(input, ".ICN"));

  // Reports keep the order of the arguments.
  std::vector<Outcome> outcomes(inputs.size());
  std::vector<PendingWrite> pending(inputs.size());
  std::vector<uint8_t> buffer;
  RunBatch(
      inputs.size(),
      [&](std::size_t k) {
        if (outputs[k].takenBy.empty())
          outcomes[k] = BeginConvert(inputs[k], outputs[k].path, options, outputs[k].absent, buffer,
                                     pending[k]);
      },
      [&](std::size_t k) {
        if (outcomes[k].ok() && outputs[k].takenBy.empty()) outcomes[k] = FinishConvert(pending[k]);
      });

  int failures = 0;
  for (std::size_t k = 0; k < inputs.size(); ++k) {
    const fs::path& input = inputs[k];
    const OutputName& output = outputs[k];
    const Outcome& outcome = outcomes[k];
    if (!output.takenBy.empty()) {
      std::fprintf(stderr, "ico2icn: %s: not converted: its output %s is that of %s\n",
                   input.c_str(), output.path.c_str(), output.takenBy.c_str());
      ++failures;
    } else if (!outcome.ok()) {
      const fs::path& named = outcome.aboutOutput ? output.path : input;
      std::fprintf(stderr, "ico2icn: %s: %.*s\n", named.c_str(),
                   static_cast<int>(outcome.message.size()), outcome.message.data());
      ++failures;
    } else if (!toStandardOutput && !IsDosName(output.path.filename().string())) {
      std::fprintf(stderr, "ico2icn: %s: not an 8.3 name, the palmtop will not see it\n",
                   output.path.c_str());
    }
  }
  return failures == 0 ? 0 : 1;
}

}  // namespace cli
