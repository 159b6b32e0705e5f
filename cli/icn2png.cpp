/*
 * Converts palmtop icons to PNG, either one picture for each icon or one contact sheet of a
 * directory. The sheet is made in a single sequence, without the batch. For separate pictures, the
 * output names are settled for all inputs first; then workers read, draw, encode and begin each
 * write, and a second callback finishes it. Results go into vectors indexed like the inputs, which
 * gives reports in argument order whichever worker was quicker.
 */
#include "cli/icn2png.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <system_error>

#include "cli/args.h"
#include "cli/batch.h"
#include "cli/files.h"
#include "cli/ico2icn.h"
#include "cli/options.h"
#include "palmtop/version.h"

namespace cli {

namespace fs = std::filesystem;

namespace {

constexpr const char* Usage =
    "usage: icn2png [--scale N] [--lcd] FILE.ICN... [-o DIR|-]\n"
    "       icn2png [--scale N] [--lcd] [--columns N] --sheet OUT.png DIR\n";

constexpr const char* Help =
    "Turns palmtop icons (.ICN, 44 x 32, one bit) into PNG pictures, black on\n"
    "white, to share them or look at them on a PC.\n"
    "\n"
    "  --scale N        each icon pixel becomes N x N picture pixels (1 to 64;\n"
    "                   default 1, the actual size)\n"
    "  --lcd            the palmtop's colours, dark ink (303810) on the screen's\n"
    "                   grey-green (A0A8A0), instead of black on white\n"
    "  -o DIR           write the pictures into DIR (made when missing);\n"
    "                   default: beside each icon. Each is the icon's name with\n"
    "                   its extension replaced by .png. -o - writes the one\n"
    "                   picture asked for to the standard output\n"
    "  --sheet OUT.png DIR\n"
    "                   one picture of every icon in DIR (names ending in .ICN,\n"
    "                   in any case), in the order the palmtop lists them, each\n"
    "                   in a framed cell with its name below\n"
    "  --columns N      cells per row of the sheet (default 11, as the gallery)\n"
    "  --help           this text\n"
    "  --version        the program's name and version\n"
    "\n"
    "A FILE of - is the standard input (with -o -), a sheet of - the standard\n"
    "output. Pictures replace files as ico2icn's icons do: through a\n"
    "temporary file and a rename, a symbolic link kept, a device or FIFO\n"
    "written straight; of two icons that would give one picture, the second\n"
    "is not converted. A refused icon is reported on standard error with the\n"
    "browser's message; nothing is written for it, and a sheet leaves it out.\n"
    "Exit status: 0 all written, 1 some refused or not written, 2 usage error.\n";

// Returns the exit status for a wrong command line, so that the caller can report and leave in one
// statement.
int UsageError(const std::string& message) {
  std::fprintf(stderr, "icn2png: %s\n%s", message.c_str(), Usage);
  return 2;
}

// The precision gives the length of the message because a `string_view` need not end in a null
// character.
void Report(const fs::path& path, std::string_view message) {
  std::fprintf(stderr, "icn2png: %s: %.*s\n", path.c_str(), static_cast<int>(message.size()),
               message.data());
}

// An empty text stands for success, the same convention as in `ReadIcon`, so callers test one
// string for both steps.
std::string_view WriteMessage(WriteResult result) {
  switch (result) {
    case WriteResult::Written:
      return {};
    case WriteResult::CannotCreate:
      return MessageCannotCreate;
    case WriteResult::CannotWrite:
      return MessageCannotWrite;
  }
  return MessageCannotWrite;
}

// At least one character must precede the extension: "A.icn" passes, a file named just ".ICN" does
// not.
bool EndsWithIcn(const std::string& name) {
  return name.size() > 4 && Capitals(name.substr(name.size() - 4)) == ".ICN";
}

}  // namespace

// Returns an empty text when `image` holds the icon, otherwise the message to show. Only the first
// `read.size` bytes are parsed, as a reused buffer may be longer and still hold the end of an
// earlier file.
std::string_view ReadIcon(const fs::path& path, icons::PalmtopImage& image,
                          std::vector<uint8_t>& buffer) {
  const ReadResult read = ReadInto(path, buffer, icons::PalmtopReadLimit);
  if (!read.ok()) return ReadErrorMessage(read.error, icons::MessageIcnNotFound);
  return icons::ReadPalmtopIcon(std::span(buffer).first(read.size), image).message;
}

// Collects first and reads afterwards, so that both the icons and the refusals come out in sorted
// order. A directory that cannot be listed gives no error of its own, only an empty result.
std::vector<SheetIcon> ReadIconDirectory(
    const fs::path& directory, std::vector<std::pair<fs::path, std::string_view>>& refused) {
  std::vector<std::pair<std::string, fs::path>> files;
  std::error_code ec;
  // `increment` sets `ec` afresh, so an entry whose type cannot be told is passed over without
  // ending the listing.
  for (auto it = fs::directory_iterator(directory, ec); !ec && it != fs::directory_iterator();
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // Files only, as the palmtop lists them: opening a FIFO would wait for ever.
    if (EndsWithIcn(name) && it->is_regular_file(ec))
      files.emplace_back(Capitals(name), it->path());
  }
  // Sorting goes by the name in capitals; the path settles the order of two files that differ only
  // in case, such as "a.icn" and "A.ICN".
  std::sort(files.begin(), files.end());
  std::vector<SheetIcon> icons;
  std::vector<uint8_t> buffer;
  for (const auto& [name, path] : files) {
    SheetIcon icon{name, icons::BlankPalmtopImage()};
    const std::string_view message = ReadIcon(path, icon.image, buffer);
    if (message.empty())
      icons.push_back(std::move(icon));
    else
      refused.emplace_back(path, message);
  }
  return icons;
}

int Icn2PngMain(int argc, char** argv) {
  int scale = 1;
  int columns = SheetColumnsDefault;
  Inks inks = Inks::BlackOnWhite;
  fs::path outputDir;
  fs::path sheet;
  CommandLine line(argc, argv);
  std::string_view text;
  auto value = [&](std::string_view name, std::string_view& out) { return line.Value(name, out); };
  while (line.Next()) {
    const std::string_view arg = line.arg();
    // Options act as they are met: "--help --scale 0" prints the help, while "--scale 0 --help" is
    // a usage error.
    if (arg == "--help" || arg == "-h") {
      std::fputs(Usage, stdout);
      std::fputs(Help, stdout);
      return 0;
    } else if (arg == "--version") {
      std::printf("icn2png %s\n", palmtop::ProjectVersion);
      return 0;
    } else if (arg == "--lcd") {
      inks = Inks::Lcd;
    } else if (value("--scale", text)) {
      if (!ParseWhole(text, 1, ScaleLimit, scale))
        return UsageError("--scale takes a whole number from 1 to " + std::to_string(ScaleLimit));
    } else if (value("--columns", text)) {
      if (!ParseWhole(text, 1, 1000, columns))
        return UsageError("--columns takes a whole number from 1 to 1000");
    } else if (value("-o", text) || value("--output", text)) {
      // An empty value is refused because an empty `outputDir` means "beside each icon" further
      // on; in the same way an empty `sheet` means that no sheet was asked for.
      if (text.empty()) return UsageError("-o needs a directory");
      outputDir = text;
    } else if (value("--sheet", text)) {
      if (text.empty()) return UsageError("--sheet needs a file name");
      sheet = text;
    } else if (line.missing()) {
      // Asked after the options that take a value have been tried, to tell one lacking its value
      // from an unknown option.
      return UsageError(std::string(arg) + " needs a value");
    } else {
      return UsageError("unknown option " + std::string(arg));
    }
  }
  const std::vector<fs::path>& inputs = line.inputs();

  if (!sheet.empty()) {
    if (inputs.size() != 1) return UsageError("--sheet takes one directory");
    if (!outputDir.empty()) return UsageError("-o does not go with --sheet");
    std::error_code ec;
    if (!fs::is_directory(inputs[0], ec)) {
      std::fprintf(stderr, "icn2png: %s: not a directory\n", inputs[0].c_str());
      return 1;
    }
    std::vector<std::pair<fs::path, std::string_view>> refused;
    const std::vector<SheetIcon> icons = ReadIconDirectory(inputs[0], refused);
    for (const auto& [path, message] : refused) Report(path, message);
    if (icons.empty()) {
      std::fprintf(stderr, "icn2png: %s: no palmtop icons there\n", inputs[0].c_str());
      return 1;
    }
    PngEncoder encoder;
    const std::span<const uint8_t> png = encoder.Encode(ContactSheet(icons, columns, scale), inks);
    const std::string_view message =
        png.empty() ? MessageCannotWrite : WriteMessage(WriteReplacing(sheet, png));
    if (!message.empty()) Report(sheet, message);
    // Refused icons give status 1 even when the sheet of the remaining ones was written.
    return message.empty() && refused.empty() ? 0 : 1;
  }

  if (inputs.empty()) return UsageError("no icon files given");
  const bool toStandardOutput = IsStandardStream(outputDir);
  // One stream can carry only one picture, so a second input is turned away before anything is
  // written.
  if (toStandardOutput && inputs.size() != 1) return UsageError("-o - takes one icon file");
  for (const fs::path& input : inputs)
    if (IsStandardStream(input) && !toStandardOutput)
      return UsageError("the standard input has no name to give its picture: add -o -");
  if (!outputDir.empty() && !toStandardOutput) {
    // The result of `create_directories` is not looked at: the check after it decides, and covers
    // a failed creation as well as a plain file of that name.
    std::error_code ec;
    fs::create_directories(outputDir, ec);
    if (!fs::is_directory(outputDir, ec)) {
      std::fprintf(stderr, "icn2png: %s: not a directory\n", outputDir.c_str());
      return 1;
    }
  }
  // Names are given out here, before the batch, because `OutputNames` keeps unlocked maps and the
  // first input to ask for a name gets it. With -o out, a/x.icn gets x.png, and b/X.ICN, which
  // would give the same name in another case, comes back with `takenBy` set to a/x.icn.
  OutputNames names(outputDir);
  std::vector<OutputName> outputs;
  outputs.reserve(inputs.size());
  for (const fs::path& input : inputs)
    outputs.push_back(toStandardOutput ? OutputName{outputDir, false, {}}
                                       : names.For(input, ".png"));

  // Reports keep the order of the arguments; a message about the input or,
  // with `aboutOutput`, about the picture.
  std::vector<Outcome> outcomes(inputs.size());
  // The callbacks for input k touch only element k of these vectors, so they need no lock. An
  // entry that is never begun stays empty and leaves nothing on disk.
  std::vector<PendingWrite> pending(inputs.size());
  // What one thread keeps from icon to icon.
  struct Painter {
    std::vector<uint8_t> buffer;
    icons::PalmtopImage image = icons::BlankPalmtopImage();
    Bitmap bitmap;
    PngEncoder encoder;
  };
  // Indexed by the worker number, so this relies on `RunBatch` numbering its workers below
  // `BatchWorkers` for the same count.
  std::vector<Painter> painters(BatchWorkers(inputs.size()));
  RunBatch(
      inputs.size(),
      [&](std::size_t worker, std::size_t k) {
        // An input whose name is taken is not even read; its outcome stays as constructed, and the
        // final loop reports it through `takenBy`.
        if (!outputs[k].takenBy.empty()) return;
        Painter& painter = painters[worker];
        outcomes[k].message = ReadIcon(inputs[k], painter.image, painter.buffer);
        if (!outcomes[k].ok()) return;
        DrawIconBitmap(painter.image, scale, painter.bitmap);
        // `BeginWrite` has written the bytes by the time it returns and keeps no view of them,
        // which lets this worker's encoder go on to the next icon.
        const std::span<const uint8_t> png = painter.encoder.Encode(painter.bitmap, inks);
        if (png.empty())
          outcomes[k] = {std::string(MessageCannotWrite), true};
        else
          pending[k] = BeginWrite(outputs[k].path, png, outputs[k].absent);
      },
      [&](std::size_t k) {
        // A failure inside `BeginWrite` also comes to light here, since `FinishWrite` hands back
        // the result stored in the pending write. Icons refused earlier are skipped, which keeps
        // their message about the input.
        if (outcomes[k].ok() && outputs[k].takenBy.empty())
          outcomes[k] = {std::string(WriteMessage(FinishWrite(pending[k]))), true};
      });

  int failures = 0;
  for (std::size_t k = 0; k < inputs.size(); ++k) {
    // `takenBy` is tested first because the outcome of such an input shows no failure.
    if (!outputs[k].takenBy.empty()) {
      std::fprintf(stderr, "icn2png: %s: not converted: its picture %s is that of %s\n",
                   inputs[k].c_str(), outputs[k].path.c_str(), outputs[k].takenBy.c_str());
      ++failures;
    } else if (!outcomes[k].ok()) {
      Report(outcomes[k].aboutOutput ? outputs[k].path : inputs[k], outcomes[k].message);
      ++failures;
    }
  }
  return failures == 0 ? 0 : 1;
}

}  // namespace cli
