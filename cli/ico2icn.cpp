#include "cli/ico2icn.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <system_error>
#include <vector>

#include "cli/args.h"
#include "cli/batch.h"
#include "cli/colours.h"
#include "cli/files.h"
#include "cli/options.h"
#include "icons/windows_icon.h"
#include "palmtop/version.h"

namespace cli {

namespace fs = std::filesystem;

namespace {

constexpr const char* Usage =
    "usage: ico2icn [--image N | --size N] [--colours LIST | --threshold L | --dither]\n"
    "               [--background] [--reverse] FILE... [-o DIR|-]\n"
    "       ico2icn --list FILE...\n";

constexpr const char* Help =
    "Converts Windows icons and cursors (any number of images, 1 to 32 bits per\n"
    "pixel or PNG, any size) and PNG and BMP pictures to palmtop icons (.ICN,\n"
    "44 x 32, one bit). By default each picture is taken as viewers show it\n"
    "(transparency over white, its lightness), scaled keeping thin dark lines,\n"
    "and split into ink and paper at a level chosen for that picture, grey\n"
    "areas lightly dithered. --colours black gives LOOKSEE's Convert byte for\n"
    "byte.\n"
    "\n"
    "  --image N       convert image N of an icon file (1 is the first; see --list)\n"
    "  --size N        convert the N x N image of an icon file; default: the\n"
    "                  32 x 32 one (16 colours first, else the deepest), else the\n"
    "                  one nearest in size, scaled\n"
    "  --list          list the images of each file (index, size, depth, format)\n"
    "                  and convert nothing\n"
    "  --colours LIST  the colours that turn black, by number (0-15) or name,\n"
    "                  separated by commas: \"0,8\" or \"black,dark grey\"\n"
    "                  (LOOKSEE's rule). Each pixel counts as the standard\n"
    "                  colour nearest to it. Names: black, dark red, dark green,\n"
    "                  brown, dark blue, dark purple, grey blue, light grey,\n"
    "                  dark grey, red, bright green, yellow, bright blue,\n"
    "                  light purple, light blue, white\n"
    "  --threshold L   instead: pixels darker than luminance L (0-255) turn black\n"
    "  --dither        instead: error diffusion on luminance, for photos\n"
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
    "input is reported on standard error and nothing is written for it. Exit\n"
    "status: 0 all converted, 1 some refused or not written, 2 usage error. An\n"
    "icon that comes out blank or all ink from a picture with contrast is\n"
    "written and warned about on standard error.\n";

// The warning for an icon that lost its picture, with what to try.
const char* LostText(int16_t lost) {
  return lost == icons::IconBlank
             ? "the icon came out blank, though the picture has contrast; try --dither or "
               "--threshold N (a higher N gives more ink)"
             : "the icon came out all ink, though the picture has contrast; try --dither or "
               "--threshold N (a lower N gives less ink)";
}

int UsageError(const std::string& message) {
  std::fprintf(stderr, "ico2icn: %s\n%s", message.c_str(), Usage);
  return 2;
}

}  // namespace

ReadResult ReadInput(const fs::path& input, std::vector<uint8_t>& buffer, std::string& message) {
  const ReadResult read = ReadInto(input, buffer, InputSizeLimit + 1);
  if (!read.ok())
    message = ReadErrorMessage(read.error, icons::MessageIcoNotFound);
  else if (read.size > InputSizeLimit)
    message = MessageTooLarge;
  return read;
}

std::string ConvertBytes(std::span<const uint8_t> bytes, const Conversion& conversion,
                         Converter& converter, icons::PalmtopImage& icon) {
  // The palmtop's own form, the common case, converted straight from its bits.
  const bool firstImage =
      conversion.choice.index <= 1 &&
      (conversion.choice.size == 0 || conversion.choice.size == icons::WindowsSide);
  converter.lost = icons::IconKeeps;
  if (conversion.rule.kind == icons::InkColours && firstImage && icons::IsPlainWindowsIcon(bytes) &&
      icons::ConvertWindowsIcon(bytes, conversion.options, icon).ok()) {
    // Only an icon of one colour needs the picture to tell whether it lost it.
    bool uniform = true;
    for (int y = 0; y < icons::PalmtopHeight && uniform; ++y)
      for (int x = icons::WindowsLeftMargin; x < icons::WindowsLeftMargin + icons::WindowsSide; ++x)
        uniform = uniform && icons::PalmtopPixel(icon, x, y) ==
                                 icons::PalmtopPixel(icon, icons::WindowsLeftMargin, 0);
    if (uniform && icons::ReadIconOrPicture(bytes, conversion.choice, converter.picture).ok())
      converter.lost = icons::LostPicture(converter.picture, conversion.options, icon);
    return {};
  }
  icons::Verdict verdict = icons::ReadIconOrPicture(bytes, conversion.choice, converter.picture);
  if (!verdict.ok()) return std::move(verdict.message);
  icons::PlaceImage(converter.picture, conversion.rule, conversion.options, icon);
  converter.lost = icons::LostPicture(converter.picture, conversion.options, icon);
  return {};
}

Outcome BeginConvert(const fs::path& input, const fs::path& output, const Conversion& conversion,
                     bool absent, Converter& converter, PendingWrite& pending) {
  Outcome outcome;
  const ReadResult read = ReadInput(input, converter.buffer, outcome.message);
  if (!outcome.ok()) return outcome;
  icons::PalmtopImage icon = icons::BlankPalmtopImage();
  outcome.message =
      ConvertBytes(std::span(converter.buffer).first(read.size), conversion, converter, icon);
  if (!outcome.ok()) return outcome;
  outcome.lost = converter.lost;
  pending = BeginWrite(output, icons::WritePalmtopIcon(icon), absent);
  return outcome;
}

Outcome FinishConvert(PendingWrite& pending) {
  switch (FinishWrite(pending)) {
    case WriteResult::Written:
      return {};
    case WriteResult::CannotCreate:
      return {std::string(MessageCannotCreate), true};
    case WriteResult::CannotWrite:
      return {std::string(MessageCannotWrite), true};
  }
  return {std::string(MessageCannotWrite), true};
}

Outcome ConvertOne(const fs::path& input, const fs::path& output, const Conversion& conversion,
                   bool absent) {
  Converter converter;
  PendingWrite pending;
  Outcome outcome = BeginConvert(input, output, conversion, absent, converter, pending);
  if (!outcome.ok()) return outcome;
  const int16_t lost = outcome.lost;
  outcome = FinishConvert(pending);
  outcome.lost = lost;
  return outcome;
}

std::string ListImages(std::span<const uint8_t> bytes, std::string& lines) {
  const int16_t kind = icons::FileKind(bytes);
  if (kind == icons::KindPng || kind == icons::KindBmp) {
    icons::RgbaImage picture;
    icons::Verdict verdict = icons::ReadPicture(bytes, picture);
    if (!verdict.ok()) return std::move(verdict.message);
    lines += "--picture --width=" + std::to_string(picture.width) +
             " --height=" + std::to_string(picture.height) +
             (kind == icons::KindPng ? " --format=png\n" : " --format=bmp\n");
    return {};
  }
  if (kind != icons::KindIcon && kind != icons::KindCursor)
    return std::string(icons::MessageNotAnIconOrPicture);
  icons::IconFile file;
  icons::Verdict verdict = icons::ReadIconFile(bytes, file);
  if (!verdict.ok()) return std::move(verdict.message);
  const bool cursor = file.kind == icons::KindCursor;
  for (const icons::IconEntry& entry : file.entries) {
    lines += std::string(cursor ? "--cursor" : "--icon") +
             " --index=" + std::to_string(entry.index) + " --width=" + std::to_string(entry.width) +
             " --height=" + std::to_string(entry.height) +
             " --bit-depth=" + std::to_string(entry.depth) +
             " --palette-size=" + std::to_string(entry.palette);
    if (cursor)
      lines += " --hotspot-x=" + std::to_string(entry.hotspotX) +
               " --hotspot-y=" + std::to_string(entry.hotspotY);
    lines += entry.format == icons::FormatPng ? " --format=png\n" : " --format=dib\n";
  }
  return {};
}

namespace {

void Report(const fs::path& path, std::string_view message) {
  std::fprintf(stderr, "ico2icn: %s: %.*s\n", path.c_str(), static_cast<int>(message.size()),
               message.data());
}

// --list: the images of every file, each file's lines after its name when
// there are several files.
int ListMain(const std::vector<fs::path>& inputs) {
  int failures = 0;
  std::vector<uint8_t> buffer;
  for (const fs::path& input : inputs) {
    std::string message, lines;
    const ReadResult read = ReadInput(input, buffer, message);
    if (message.empty()) message = ListImages(std::span(buffer).first(read.size), lines);
    if (!message.empty()) {
      Report(input, message);
      ++failures;
      continue;
    }
    if (inputs.size() > 1) std::printf("%s:\n", input.c_str());
    std::fputs(lines.c_str(), stdout);
  }
  return failures == 0 ? 0 : 1;
}

}  // namespace

int Ico2IcnMain(int argc, char** argv) {
  Conversion conversion;
  icons::ConversionOptions& options = conversion.options;
  bool list = false, colours = false;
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
    } else if (arg == "--list") {
      list = true;
    } else if (arg == "--dither") {
      if (conversion.rule.kind == icons::InkThreshold)
        return UsageError("--dither does not go with --threshold");
      if (colours) return UsageError("--colours does not go with --threshold or --dither");
      conversion.rule.kind = icons::InkDither;
    } else if (value("--threshold", text)) {
      if (conversion.rule.kind == icons::InkDither)
        return UsageError("--threshold does not go with --dither");
      if (colours) return UsageError("--colours does not go with --threshold or --dither");
      if (!ParseWhole<uint8_t>(text, 0, 255, conversion.rule.threshold))
        return UsageError("--threshold takes a luminance from 0 to 255");
      conversion.rule.kind = icons::InkThreshold;
    } else if (value("--image", text)) {
      if (!ParseWhole<int16_t>(text, 1, INT16_MAX, conversion.choice.index))
        return UsageError("--image takes an image number from 1 (see --list)");
    } else if (value("--size", text)) {
      if (!ParseWhole<int32_t>(text, 1, icons::PictureSideLimit, conversion.choice.size))
        return UsageError("--size takes a size in pixels from 1 to " +
                          std::to_string(icons::PictureSideLimit));
    } else if (value("--colours", text) || value("--colors", text)) {
      std::string error;
      if (!ParseColourList(text, options.colours, error)) return UsageError(error);
      if (conversion.rule.kind == icons::InkThreshold || conversion.rule.kind == icons::InkDither)
        return UsageError("--colours does not go with --threshold or --dither");
      colours = true;
      conversion.rule.kind = icons::InkColours;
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
  // An option that another makes meaningless is refused, not ignored.
  if (conversion.choice.index != 0 && conversion.choice.size != 0)
    return UsageError("--image and --size do not go together");
  if (list) {
    if (!outputDir.empty()) return UsageError("--list writes nothing: -o does not go with it");
    return ListMain(inputs);
  }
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
  // Converting costs far less than naming: one thread keeps the namer busy.
  constexpr std::size_t threads = 1;
  std::vector<Converter> converters(BatchWorkers(inputs.size(), threads));
  RunBatch(
      inputs.size(),
      [&](std::size_t worker, std::size_t k) {
        if (outputs[k].takenBy.empty())
          outcomes[k] = BeginConvert(inputs[k], outputs[k].path, conversion, outputs[k].absent,
                                     converters[worker], pending[k]);
      },
      [&](std::size_t k) {
        if (outcomes[k].ok() && outputs[k].takenBy.empty()) {
          const int16_t lost = outcomes[k].lost;
          outcomes[k] = FinishConvert(pending[k]);
          outcomes[k].lost = lost;
        }
      },
      threads);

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
      Report(outcome.aboutOutput ? output.path : input, outcome.message);
      ++failures;
    } else {
      if (outcome.lost != icons::IconKeeps)
        std::fprintf(stderr, "ico2icn: %s: %s\n", input.c_str(), LostText(outcome.lost));
      if (!toStandardOutput && !IsDosName(output.path.filename().string()))
        std::fprintf(stderr, "ico2icn: %s: not an 8.3 name, the palmtop will not see it\n",
                     output.path.c_str());
    }
  }
  return failures == 0 ? 0 : 1;
}

}  // namespace cli
