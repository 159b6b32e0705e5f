/*
 * Turns icon, cursor, PNG and BMP files into one-bit palmtop icons, or prints what images they
 * hold. Ico2IcnMain fills an Ico2IcnOptions from a table of options, checks the combination, and
 * hands the inputs to ListMain or ConvertMain. A conversion has two steps: BeginConvert reads a
 * file, has ConvertBytes make the icon and opens a PendingWrite; FinishConvert completes that
 * write, so it must follow a BeginConvert that succeeded. A Converter carries the byte buffer, the
 * decoded picture and the lost-picture verdict from file to file, one Converter to each batch
 * worker. Refusals travel as text, an empty message meaning success.
 */
#include "cli/ico2icn.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <system_error>
#include <vector>

#include "cli/batch.h"
#include "cli/colours.h"
#include "cli/files.h"
#include "cli/options.h"
#include "cli/run.h"
#include "icons/palmtop_icon.h"
#include "icons/windows_icon.h"

namespace cli {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view Usage =
    "usage: ico2icn [--image N | --size N] [--colours LIST | --threshold L | --dither]\n"
    "               [--background] [--reverse] [--dos-names] [-q] [-v]\n"
    "               FILE... [-o DIR | -o OUT.ICN | -o -]\n"
    "       ico2icn --list FILE...\n";

constexpr std::string_view Help =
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
    "  --list          list the images of each file (index, size, depth, format;\n"
    "                  for a palmtop icon its header, size and ink pixels) and\n"
    "                  convert nothing\n"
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
    "  --dos-names     give each icon a name the palmtop lists: 8.3, in capitals,\n"
    "                  one per input (document.ico -> DOCUMENT.ICN,\n"
    "                  \"Document two.ico\" -> DOCUME~1.ICN)\n"
    "  -o DIR          write the icons into DIR (made when missing; a name that\n"
    "                  ends in / or several inputs mean a directory); default:\n"
    "                  beside each input\n"
    "  -o OUT.ICN      with one input that is not a directory: the icon's file\n"
    "  -o -            write the one icon given to the standard output\n"
    "  -q, --quiet     no warnings (refusals are still reported)\n"
    "  -v, --verbose   a line \"INPUT -> OUTPUT\" for every icon written\n"
    "  --help          this text\n"
    "  --version       the program's name and version\n"
    "\n"
    "A FILE of - is the standard input (with -o - or -o OUT.ICN). Each output\n"
    "is the input's name with its extension replaced by .ICN; a file of that\n"
    "name in any case is replaced, through a temporary file and a rename\n"
    "(through a symbolic link, the file it points to; a device or FIFO is\n"
    "written straight). Two inputs that would give one output: the second is\n"
    "not converted; nor is an input whose output would replace an input of the\n"
    "same call (the same file, by device and inode). A name the palmtop will\n"
    "not list (not 8.3, or outside ASCII) is warned about. A refused input is\n"
    "reported on standard error and nothing is written for it. Options take\n"
    "their value as --name VALUE or --name=VALUE, -o also as -oVALUE. An icon\n"
    "that comes out blank or all ink from a picture with contrast is written\n"
    "and warned about. Exit status: 0 all converted, 1 some refused or not\n"
    "written, 2 usage error.\n";

// The warning for an icon that lost its picture, with what to try.
std::string LostText(int16_t lost) {
  // Any value but IconBlank gets the all-ink text, so a caller must rule out IconKeeps first, as
  // BeginConvert does.
  return lost == icons::IconBlank
             ? "the icon came out blank, though the picture has contrast; try --dither or "
               "--threshold N (a higher N gives more ink)"
             : "the icon came out all ink, though the picture has contrast; try --dither or "
               "--threshold N (a lower N gives less ink)";
}

}  // namespace

// Writes `message` on failure only, and callers take an empty one as success, so it has to come in
// empty.
ReadResult ReadInput(const fs::path& input, std::vector<uint8_t>& buffer, std::string& message) {
  // Asking for one byte past the limit tells a file of exactly 256 MB, which passes, from a longer
  // one, whose size then comes back above the limit and is refused.
  const ReadResult read = ReadInto(input, buffer, InputSizeLimit + 1);
  if (!read.ok())
    message = ReadErrorMessage(read.error, icons::MessageIcoNotFound);
  else if (read.size > InputSizeLimit)
    message = MessageTooLarge;
  return read;
}

// Tries a direct conversion when the --colours rule is in force, and otherwise decodes the chosen
// image into converter.picture and then places and inks it. Under the default InkLook rule the
// second way is taken even for a plain Windows icon.
std::string ConvertBytes(std::span<const uint8_t> bytes, const Conversion& conversion,
                         Converter& converter, icons::PalmtopImage& icon) {
  // The palmtop's own form, the common case, converted straight from its bits.
  const bool firstImage =
      conversion.choice.index <= 1 &&
      (conversion.choice.size == 0 || conversion.choice.size == icons::WindowsSide);
  // The converter serves many files, so the last file's verdict must be cleared: the direct path
  // can return without setting a new one.
  converter.lost = icons::IconKeeps;
  // The tests run left to right, so ConvertWindowsIcon sees only bytes that IsPlainWindowsIcon
  // accepted. Its failure refuses nothing yet: control falls through to the general reader, whose
  // message is the one answered. With "--colours black" alone, index and size are both 0 and this
  // path is open; adding "--image 2" closes it.
  if (conversion.rule.kind == icons::InkColours && firstImage && icons::IsPlainWindowsIcon(bytes) &&
      icons::ConvertWindowsIcon(bytes, conversion.options, icon).ok()) {
    // Only an icon of one colour needs the picture to tell whether it lost it.
    bool uniform = true;
    // Compares every pixel of the square that holds the picture with the square's top left one.
    // The columns outside it are left out: an all-ink picture between white margins would
    // otherwise count as two colours and go without a warning.
    for (int y = 0; y < icons::PalmtopHeight; ++y)
      for (int x = icons::WindowsLeftMargin; x < icons::WindowsLeftMargin + icons::WindowsSide; ++x)
        uniform = uniform && icons::PalmtopPixel(icon, x, y) ==
                                 icons::PalmtopPixel(icon, icons::WindowsLeftMargin, 0);
    // An icon with both ink and paper skips this decoding, so converter.picture may still hold an
    // earlier file's image afterwards. A picture that cannot be decoded here leaves `lost` at
    // IconKeeps: the icon is already made, and just the warning is given up.
    if (uniform && icons::ReadIconOrPicture(bytes, conversion.choice, converter.picture).ok())
      converter.lost = icons::LostPicture(converter.picture, conversion.options, icon);
    return {};
  }
  icons::Verdict verdict = icons::ReadIconOrPicture(bytes, conversion.choice, converter.picture);
  if (!verdict.ok()) return std::move(verdict.message);
  icons::PlaceImage(converter.picture, conversion.rule, conversion.options, icon);
  // Compares the picture with the finished icon, so it has to come after PlaceImage.
  converter.lost = icons::LostPicture(converter.picture, conversion.options, icon);
  return {};
}

// Reads, converts, then begins the write, and leaves at the first refusal with `pending`
// untouched, so no output is begun for a bad input.
Outcome BeginConvert(const fs::path& input, const fs::path& output, const Conversion& conversion,
                     bool absent, Converter& converter, PendingWrite& pending) {
  Outcome outcome;
  const ReadResult read = ReadInput(input, converter.buffer, outcome.message);
  if (!outcome.ok()) return outcome;
  icons::PalmtopImage icon = icons::BlankPalmtopImage();
  // Just the first read.size bytes belong to this file, since the buffer is reused from one file
  // to the next.
  outcome.message =
      ConvertBytes(std::span(converter.buffer).first(read.size), conversion, converter, icon);
  if (!outcome.ok()) return outcome;
  // A lost picture is a warning and not a refusal: the write still begins.
  if (converter.lost != icons::IconKeeps) outcome.warning = LostText(converter.lost);
  pending = BeginWrite(output, icons::WritePalmtopIcon(icon), absent);
  return outcome;
}

// BeginConvert does not look at how BeginWrite went, so a failed write can first be reported here.
Outcome FinishConvert(PendingWrite& pending) {
  return FinishOutput(pending);
}

// Makes a Converter for this one file. A caller with many files keeps its buffers by holding a
// Converter and calling the two steps itself, as ConvertMain does for the first.
Outcome ConvertOne(const fs::path& input, const fs::path& output, const Conversion& conversion,
                   bool absent) {
  Converter converter;
  PendingWrite pending;
  Outcome outcome = BeginConvert(input, output, conversion, absent, converter, pending);
  return outcome.ok() ? FinishConvert(pending) : outcome;
}

namespace {

// A palmtop icon's line: its header bytes as they stand, its size and how
// many of its pixels are ink.
void ListPalmtopIcon(std::span<const uint8_t> bytes, std::string& lines) {
  // Nothing is checked here: ListImages calls this once CheckPalmtopIcon has accepted the bytes,
  // and the header loop below leans on that too, as bytes[i] has no bounds test.
  icons::PalmtopImage image = icons::BlankPalmtopImage();
  icons::ReadPalmtopIcon(bytes, image);
  int ink = 0;
  for (int y = 0; y < icons::PalmtopHeight; ++y)
    for (int x = 0; x < icons::PalmtopWidth; ++x) ink += icons::PalmtopPixel(image, x, y) ? 1 : 0;
  // Room for two hex digits and the closing zero that snprintf writes: a byte of 10 prints as
  // "0A".
  std::array<char, 3> hex{};
  lines += "--palmtop-icon --header=";
  for (std::size_t i = 0; i < icons::PalmtopHeaderBytes; ++i) {
    std::snprintf(hex.data(), hex.size(), "%02X", bytes[i]);
    lines += hex.data();
  }
  lines += " --width=" + std::to_string(icons::PalmtopWidth) +
           " --height=" + std::to_string(icons::PalmtopHeight) +
           " --bit-depth=1 --ink=" + std::to_string(ink) + " --format=icn\n";
}

}  // namespace

// Appends to `lines` once the file has been read or checked in full, so a refusal leaves `lines`
// as it came.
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
  // Palmtop icons are tried last: bytes that FileKind calls neither picture, icon nor cursor must
  // pass CheckPalmtopIcon or be refused.
  if (kind != icons::KindIcon && kind != icons::KindCursor) {
    if (!icons::CheckPalmtopIcon(bytes).ok()) return std::string(icons::MessageNotAnIconOrPicture);
    ListPalmtopIcon(bytes, lines);
    return {};
  }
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

const Tool Ico2Icn = {"ico2icn", Usage, Help, ".ICN", "icon", "output", true,
                      // A 16-colour icon costs far less than its naming, but
                      // a real PNG icon (a 256 x 256 one decoded and shrunk)
                      // costs more: three threads keep the namer busy on a
                      // mixed batch, and wait idle on a batch of small icons.
                      3};

// What the command line asks for.
struct Ico2IcnOptions {
  BatchOptions batch;
  Conversion conversion;
  bool list = false;
  // The rule's kind cannot stand in for this flag, because --colours leaves the kind set by an
  // earlier --dither or --threshold alone.
  bool colours = false;  // --colours given
};

// The clashes are tested before the number, so they are reported even when the number is bad too.
// ParseWhole wants the whole text to be a number in range: "128" passes, while "256", "-1", "12x"
// and an empty value are refused and leave the threshold as it was.
std::string TakeThreshold(Ico2IcnOptions& o, std::string_view v) {
  if (o.conversion.rule.kind == icons::InkDither) return "--threshold does not go with --dither";
  if (o.colours) return "--colours does not go with --threshold or --dither";
  if (!ParseWhole<uint8_t>(v, 0, 255, o.conversion.rule.threshold))
    return "--threshold takes a luminance from 0 to 255";
  o.conversion.rule.kind = icons::InkThreshold;
  return {};
}

// The counterpart of TakeThreshold: whichever of the two options comes second is refused. Giving
// --dither twice changes nothing.
std::string TakeDither(Ico2IcnOptions& o, std::string_view) {
  if (o.conversion.rule.kind == icons::InkThreshold) return "--dither does not go with --threshold";
  if (o.colours) return "--colours does not go with --threshold or --dither";
  o.conversion.rule.kind = icons::InkDither;
  return {};
}

// Numbers start at 1, which leaves 0 to mean that no image was asked for; CheckOptions and
// ConvertBytes both read it so. A number above INT16_MAX, such as 32768, is refused and not
// wrapped.
std::string TakeImage(Ico2IcnOptions& o, std::string_view v) {
  if (!ParseWhole<int16_t>(v, 1, INT16_MAX, o.conversion.choice.index))
    return "--image takes an image number from 1 (see --list)";
  return {};
}

// As with --image, 0 cannot be given, so it stays free to mean that no size was asked for.
std::string TakeSize(Ico2IcnOptions& o, std::string_view v) {
  if (!ParseWhole<int32_t>(v, 1, icons::PictureSideLimit, o.conversion.choice.size))
    return "--size takes a size in pixels from 1 to " + std::to_string(icons::PictureSideLimit);
  return {};
}

std::string TakeColours(Ico2IcnOptions& o, std::string_view v) {
  std::string error;
  if (!ParseColourList(v, o.conversion.options.colours, error)) return error;
  o.colours = true;
  // Only the default kind is replaced. After "--dither --colours black" the kind is still
  // InkDither, and CheckOptions refuses the pair; in the other order TakeDither or TakeThreshold
  // refuses it through o.colours.
  if (o.conversion.rule.kind == icons::InkLook) o.conversion.rule.kind = icons::InkColours;
  return {};
}

// clang-format off
constexpr auto Ico2IcnTable = std::to_array<OptionSpec<Ico2IcnOptions>>({
  {"--help", "-h", false, TakeHelp<Ico2IcnOptions>},
  {"--version", "", false, TakeVersion<Ico2IcnOptions>},
  {"-q", "--quiet", false, TakeQuiet<Ico2IcnOptions>},
  {"-v", "--verbose", false, TakeVerbose<Ico2IcnOptions>},
  {"--background", "", false, [](Ico2IcnOptions& o, std::string_view) { o.conversion.options.blackBackground = 1; return std::string(); }},
  {"--reverse", "", false, [](Ico2IcnOptions& o, std::string_view) { o.conversion.options.reverseVideo = 1; return std::string(); }},
  {"--list", "", false, [](Ico2IcnOptions& o, std::string_view) { o.list = true; return std::string(); }},
  {"--dos-names", "", false, [](Ico2IcnOptions& o, std::string_view) { o.batch.dosNames = true; return std::string(); }},
  {"--dither", "", false, TakeDither},
  {"--threshold", "", true, TakeThreshold},
  {"--image", "", true, TakeImage},
  {"--size", "", true, TakeSize},
  {"--colours", "--colors", true, TakeColours},
  {"-o", "--output", true, TakeOutput<Ico2IcnOptions>},
});
// clang-format on

// Options that another makes meaningless are refused, not ignored; "" when
// they go together.
std::string CheckOptions(const Ico2IcnOptions& o, const std::vector<fs::path>& inputs) {
  // These checks wait until every option has been read, because they compare options that may come
  // in either order.
  if (inputs.empty()) return "no icon files given";
  if (o.colours && o.conversion.rule.kind != icons::InkColours)
    return "--colours does not go with --threshold or --dither";
  if (o.conversion.choice.index != 0 && o.conversion.choice.size != 0)
    return "--image and --size do not go together";
  if (o.list && !o.batch.output.empty()) return "--list writes nothing: -o does not go with it";
  return {};
}

// --list: the images of every file, each file's lines after its name when
// there are several files.
int ListMain(const std::vector<fs::path>& inputs) {
  int failures = 0;
  std::vector<uint8_t> buffer;
  for (const fs::path& input : inputs) {
    // Both strings must be new for each file: a message kept from a refused file would make the
    // next one look refused, and ListImages appends to `lines` without clearing it.
    std::string message, lines;
    const ReadResult read = ReadInput(input, buffer, message);
    if (message.empty()) message = ListImages(std::span(buffer).first(read.size), lines);
    if (!message.empty()) {
      Report(Ico2Icn, input, message);
      ++failures;
      continue;
    }
    // The name is printed after the listing has succeeded, so a refused file leaves no lone
    // heading on the standard output.
    if (inputs.size() > 1) std::printf("%s:\n", input.c_str());
    std::fputs(lines.c_str(), stdout);
  }
  return failures == 0 ? 0 : 1;
}

int ConvertMain(const Ico2IcnOptions& o, const std::vector<fs::path>& inputs) {
  // One Converter for each worker, picked by the worker's index, so that threads share no buffer
  // or picture. The vector keeps its size during the run, which keeps the references handed to
  // BeginConvert valid.
  std::vector<Converter> converters(BatchWorkers(inputs.size(), Ico2Icn.threads));
  return RunFiles(
      Ico2Icn, o.batch, inputs,
      [&](std::size_t worker, std::size_t k, const OutputName& output, PendingWrite& pending) {
        // Only the first step is done here; the pending write goes back to RunFiles through the
        // reference.
        return BeginConvert(inputs[k], output.path, o.conversion, output.absent, converters[worker],
                            pending);
      });
}

}  // namespace

int Ico2IcnMain(int argc, char** argv) {
  Ico2IcnOptions options;
  std::vector<fs::path> inputs;
  if (std::string error = ReadOptions(argc, argv, Ico2IcnTable, options, inputs); !error.empty())
    return UsageError(Ico2Icn, error);
  // Comes before CheckOptions, since "ico2icn --help" names no files and would otherwise end as a
  // usage error.
  if (Answered(Ico2Icn, options.batch)) return 0;
  if (std::string error = CheckOptions(options, inputs); !error.empty())
    return UsageError(Ico2Icn, error);
  return options.list ? ListMain(inputs) : ConvertMain(options, inputs);
}

}  // namespace cli
