#include "cli/ico2icn.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "cli/args.h"
#include "cli/colours.h"
#include "cli/files.h"
#include "icons/windows_icon.h"

namespace cli {

namespace fs = std::filesystem;

namespace {

constexpr const char* Usage =
    "usage: ico2icn [--colours LIST] [--background] [--reverse] FILE.ICO... [-o DIR]\n";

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
    "                  beside each input\n"
    "  --help          this text\n"
    "\n"
    "Each output is the input's name with its extension replaced by .ICN; a\n"
    "file of that name in any case is replaced, through a temporary file and a\n"
    "rename. A refused input is reported on standard error with the browser's\n"
    "message and nothing is written for it. Exit status: 0 all converted, 1\n"
    "some refused or not written, 2 usage error.\n";

// Workers for a batch: one per FilesPerWorker files, at most WorkerLimit.
constexpr std::size_t WorkerLimit = 8;
constexpr std::size_t FilesPerWorker = 64;

int UsageError(const std::string& message) {
  std::fprintf(stderr, "ico2icn: %s\n%s", message.c_str(), Usage);
  return 2;
}

}  // namespace

Outcome ConvertOne(const fs::path& input, const fs::path& output,
                   const icons::ConversionOptions& options, bool absent) {
  std::array<uint8_t, icons::WindowsReadLimit> buffer;
  const std::optional<std::size_t> got = ReadPrefix(input, buffer);
  if (!got) return {icons::MessageIcoNotFound};
  icons::PalmtopImage image = icons::BlankPalmtopImage();
  const icons::Check check =
      icons::ConvertWindowsIcon(std::span(buffer).first(*got), options, image);
  if (!check.ok()) return {check.message};
  const icons::PalmtopImage file = icons::WritePalmtopIcon(image);
  switch (WriteReplacing(output, file, absent)) {
    case WriteResult::Written:
      return {};
    case WriteResult::CannotCreate:
      return {MessageCannotCreate, true};
    case WriteResult::CannotWrite:
      return {MessageCannotWrite, true};
  }
  return {MessageCannotWrite, true};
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

  if (!outputDir.empty()) {
    std::error_code ec;
    fs::create_directories(outputDir, ec);
    if (!fs::is_directory(outputDir, ec)) {
      std::fprintf(stderr, "ico2icn: %s: not a directory\n", outputDir.c_str());
      return 1;
    }
  }

  OutputNames names(outputDir);
  std::vector<fs::path> outputs;
  std::vector<char> absent(inputs.size(), 0);
  outputs.reserve(inputs.size());
  for (std::size_t k = 0; k < inputs.size(); ++k) {
    bool fresh = false;
    outputs.push_back(names.For(inputs[k], ".ICN", &fresh));
    absent[k] = fresh ? 1 : 0;
  }

  // The files are independent and small, so the time goes into system calls:
  // several workers overlap them. Reports keep the order of the arguments.
  std::vector<Outcome> outcomes(inputs.size());
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (std::size_t k = next++; k < inputs.size(); k = next++)
      outcomes[k] = ConvertOne(inputs[k], outputs[k], options, absent[k] != 0);
  };
  const std::size_t workers =
      std::min<std::size_t>({WorkerLimit, std::max(1u, std::thread::hardware_concurrency()),
                             (inputs.size() + FilesPerWorker - 1) / FilesPerWorker});
  {
    std::vector<std::jthread> pool;
    for (std::size_t w = 1; w < workers; ++w) pool.emplace_back(work);
    work();
  }

  int failures = 0;
  for (std::size_t k = 0; k < inputs.size(); ++k) {
    const fs::path& input = inputs[k];
    const fs::path& output = outputs[k];
    const Outcome& outcome = outcomes[k];
    if (!outcome.ok()) {
      const fs::path& named = outcome.aboutOutput ? output : input;
      std::fprintf(stderr, "ico2icn: %s: %.*s\n", named.c_str(),
                   static_cast<int>(outcome.message.size()), outcome.message.data());
      ++failures;
    } else if (!IsDosName(output.filename().string())) {
      std::fprintf(stderr, "ico2icn: %s: not an 8.3 name, the palmtop will not see it\n",
                   output.c_str());
    }
  }
  return failures == 0 ? 0 : 1;
}

}  // namespace cli
