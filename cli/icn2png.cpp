/*
 * Turns palmtop icon files into PNG pictures, either one picture per icon or numbered sheet pages
 * for a whole directory. Icn2PngMain parses the command line into Icn2PngOptions and picks the
 * mode by whether a sheet name was given. Both modes read icons through ReadIcon, whose empty
 * message means the image was filled. Picture mode hands RunFiles a callback that reads, draws,
 * encodes and begins a write, with working storage kept per worker. Sheet mode reads the whole
 * directory first, settles the layout, checks the page names against the icon files and only then
 * writes page after page.
 */
#include "cli/icn2png.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <string>
#include <system_error>

#include "cli/batch.h"
#include "cli/files.h"
#include "cli/ico2icn.h"
#include "cli/options.h"
#include "cli/run.h"

namespace cli {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view Usage =
    "usage: icn2png [--scale N] [--lcd] [-q] [-v]\n"
    "               FILE.ICN... [-o DIR | -o OUT.png | -o -]\n"
    "       icn2png [--scale N] [--lcd] [--columns N] [-v] --sheet OUT.png DIR\n";

// The limits and defaults are spelt out in this text, not built from the constants, so a change to
// ScaleLimit, SheetSideLimit or SheetColumnsDefault has to be repeated here.
constexpr std::string_view Help =
    "Turns palmtop icons (.ICN, 44 x 32, one bit) into PNG pictures, black on\n"
    "white, to share them or look at them on a PC.\n"
    "\n"
    "  --scale N        each icon pixel becomes N x N picture pixels (1 to 64;\n"
    "                   default 1, the actual size)\n"
    "  --lcd            the palmtop's colours, dark ink (303810) on the screen's\n"
    "                   grey-green (A0A8A0), instead of black on white\n"
    "  -o DIR           write the pictures into DIR (made when missing; a name\n"
    "                   that ends in / or several inputs mean a directory);\n"
    "                   default: beside each icon. Each is the icon's name with\n"
    "                   its extension replaced by .png, in the PC's spelling\n"
    "  -o OUT.png       with one icon, when OUT.png is not a directory: its file\n"
    "  -o -             write the one picture asked for to the standard output\n"
    "  --sheet OUT.png DIR\n"
    "                   one picture of every icon in DIR (names ending in .ICN,\n"
    "                   in any case), in the order the palmtop lists them, each\n"
    "                   in a framed cell with its name below. At most 16000\n"
    "                   pixels each way: the icons that do not fit go on further\n"
    "                   pages, OUT-2.png, OUT-3.png and so on\n"
    "  --columns N      cells per row of the sheet (default 11, as the gallery,\n"
    "                   or as many as fit in 16000 pixels at the scale)\n"
    "  -q, --quiet      no warnings (refusals are still reported)\n"
    "  -v, --verbose    a line \"INPUT -> OUTPUT\" for every picture or page\n"
    "  --help           this text\n"
    "  --version        the program's name and version\n"
    "\n"
    "A FILE of - is the standard input (with -o - or -o OUT.png), a sheet of -\n"
    "the standard output (one page only). Pictures replace files as ico2icn's\n"
    "icons do: through a temporary file and a rename, a symbolic link kept, a\n"
    "device or FIFO written straight; of two icons that would give one\n"
    "picture, the second is not converted, nor is an icon whose picture would\n"
    "replace an input (the same file, by device and inode); a sheet that would\n"
    "is not made. A refused icon is reported on standard error with the\n"
    "browser's message; nothing is written for it, and a sheet leaves it out.\n"
    "Options take their value as --name VALUE or --name=VALUE, -o also as\n"
    "-oVALUE. Exit status: 0 all written, 1 some refused or not written, 2 usage\n"
    "error.\n";

bool EndsWithIcn(const std::string& name) {
  // The size test keeps substr in range and wants at least one character before the extension:
  // "a.icn" passes, a file named just ".icn" does not.
  return name.size() > 4 && Capitals(name.substr(name.size() - 4)) == ".ICN";
}

}  // namespace

std::string_view ReadIcon(const fs::path& path, icons::PalmtopImage& image,
                          std::vector<uint8_t>& buffer) {
  const ReadResult read = ReadInto(path, buffer, icons::PalmtopReadLimit);
  if (!read.ok()) return ReadErrorMessage(read.error, icons::MessageIcnNotFound);
  // The buffer never shrinks, so past read.size it may still hold bytes of a longer file read
  // earlier; only the first read.size belong to this icon.
  return icons::ReadPalmtopIcon(std::span(buffer).first(read.size), image).message;
}

std::vector<SheetIcon> ReadIconDirectory(
    const fs::path& directory, std::vector<std::pair<fs::path, std::string_view>>& refused) {
  // Name in capitals first, so that the sort goes by it; the path breaks ties. "a.icn" and "A.ICN"
  // in one directory share the key "A.ICN" and still come out in the same order on every run.
  std::vector<std::pair<std::string, fs::path>> files;
  std::error_code ec;
  // The increment sets ec afresh, so an error left there by is_regular_file drops that one entry
  // and does not end the listing.
  for (auto it = fs::directory_iterator(directory, ec); !ec && it != fs::directory_iterator();
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // Files only, as the palmtop lists them: opening a FIFO would wait for ever.
    if (EndsWithIcn(name) && it->is_regular_file(ec))
      files.emplace_back(Capitals(name), it->path());
  }
  std::sort(files.begin(), files.end());
  std::vector<SheetIcon> icons;
  std::vector<uint8_t> buffer;
  for (const auto& [name, path] : files) {
    // The name in capitals goes with the icon, not the spelling on disk; refusals are recorded
    // under the real path.
    SheetIcon icon{name, icons::BlankPalmtopImage()};
    const std::string_view message = ReadIcon(path, icon.image, buffer);
    if (message.empty())
      icons.push_back(std::move(icon));
    else
      refused.emplace_back(path, message);
  }
  return icons;
}

namespace {

const Tool Icn2Png = {"icn2png", Usage, Help, ".png", "picture", "picture", false, 2};

// What the command line asks for.
struct Icn2PngOptions {
  BatchOptions batch;
  int scale = 1;
  int columns = SheetColumnsDefault;
  bool columnsGiven = false;  // else fewer columns when the default does not fit
  Inks inks = Inks::BlackOnWhite;
  fs::path sheet;  // --sheet: the contact sheet's file
};

// Like the other option handlers, answers an empty string when the value was taken, else the text
// of the usage error.
std::string TakeScale(Icn2PngOptions& o, std::string_view v) {
  if (!ParseWhole(v, 1, ScaleLimit, o.scale))
    return "--scale takes a whole number from 1 to " + std::to_string(ScaleLimit);
  return {};
}

std::string TakeColumns(Icn2PngOptions& o, std::string_view v) {
  // 1000 only bounds the number itself. Whether that many columns fit depends on the scale, which
  // may come later on the command line, so LayOut decides it after parsing.
  if (!ParseWhole(v, 1, 1000, o.columns)) return "--columns takes a whole number from 1 to 1000";
  // Set even when the number equals the default: columns asked for are refused when they do not
  // fit, never quietly reduced.
  o.columnsGiven = true;
  return {};
}

std::string TakeSheet(Icn2PngOptions& o, std::string_view v) {
  // An empty name would read as no --sheet at all, since Icn2PngMain chooses the mode by o.sheet
  // being empty.
  if (v.empty()) return "--sheet needs a file name";
  o.sheet = v;
  return {};
}

// clang-format off
constexpr auto Icn2PngTable = std::to_array<OptionSpec<Icn2PngOptions>>({
  {"--help", "-h", false, TakeHelp<Icn2PngOptions>},
  {"--version", "", false, TakeVersion<Icn2PngOptions>},
  {"-q", "--quiet", false, TakeQuiet<Icn2PngOptions>},
  {"-v", "--verbose", false, TakeVerbose<Icn2PngOptions>},
  {"--lcd", "", false, [](Icn2PngOptions& o, std::string_view) { o.inks = Inks::Lcd; return std::string(); }},
  {"--scale", "", true, TakeScale},
  {"--columns", "", true, TakeColumns},
  {"-o", "--output", true, TakeOutput<Icn2PngOptions>},
  {"--sheet", "", true, TakeSheet},
});
// clang-format on

// The name of page `page` (from 0) of the sheet `sheet`: the sheet's own
// name for the first, then "-2", "-3" ... before its extension.
fs::path PageName(const fs::path& sheet, int page) {
  if (page == 0) return sheet;
  fs::path name = sheet;
  // For "out/all.png", page 1 gives "out/all-2.png": the directory stays, and the number goes
  // before the last extension only. A name without an extension just gets the number at its end.
  name.replace_filename(sheet.stem().string() + "-" + std::to_string(page + 1) +
                        sheet.extension().string());
  return name;
}

// The sheet's layout for `count` icons, or a refusal reported (status 1):
// asked-for columns that do not fit across, or pages that "-" cannot hold.
std::optional<SheetLayout> LayOut(const Icn2PngOptions& o, std::size_t count) {
  SheetLayout layout;
  // The fourth argument lets the plan use fewer columns, which is allowed only when the user named
  // no number.
  if (!PlanSheet(count, o.columns, o.scale, !o.columnsGiven, layout)) {
    Report(Icn2Png, o.sheet,
           "--columns " + std::to_string(o.columns) + " at --scale " + std::to_string(o.scale) +
               " is wider than " + std::to_string(SheetSideLimit) + " pixels: at most " +
               std::to_string(SheetCellsThatFit(SheetCellWidth, o.scale)) + " columns fit");
    return std::nullopt;
  }
  // Only page 0 keeps the name "-"; PageName would make "--2" of the second page, an ordinary file
  // instead of the standard output.
  if (layout.pages > 1 && IsStandardStream(o.sheet)) {
    Report(Icn2Png, o.sheet,
           "the sheet takes " + std::to_string(layout.pages) +
               " pages and the standard output holds one: name a file");
    return std::nullopt;
  }
  return layout;
}

// The first page that is one of the directory's icon files, or empty.
fs::path PageOnInput(const fs::path& directory, const fs::path& sheet, int pages) {
  for (int page = 0; page < pages; ++page) {
    // Compares file identity, not spelling, so a page that reaches an icon by another path or
    // through a link is found too. Icons go by name alone here, so one that was refused is
    // protected as well.
    const std::optional<FileId> id = IdOf(PageName(sheet, page));
    // Needed for the comparison below: two empty optionals compare equal, so a page without an id
    // would match an icon whose id could not be had either.
    if (!id) continue;
    std::error_code ec;
    for (auto it = fs::directory_iterator(directory, ec); !ec && it != fs::directory_iterator();
         it.increment(ec))
      if (EndsWithIcn(it->path().filename().string()) && IdOf(it->path()) == id) return it->path();
  }
  return {};
}

// --sheet: one picture of every icon in the directory, on as many pages as
// it takes.
int SheetMain(const Icn2PngOptions& o, const std::vector<fs::path>& inputs) {
  if (inputs.size() != 1) return UsageError(Icn2Png, "--sheet takes one directory");
  if (!o.batch.output.empty()) return UsageError(Icn2Png, "-o does not go with --sheet");
  const fs::path& directory = inputs[0];
  std::error_code ec;
  if (!fs::is_directory(directory, ec)) {
    Report(Icn2Png, directory, "not a directory");
    return 1;
  }
  std::vector<std::pair<fs::path, std::string_view>> refused;
  const std::vector<SheetIcon> icons = ReadIconDirectory(directory, refused);
  // Refusals are reported before the checks that may end the run, so they are seen even when no
  // sheet is made.
  for (const auto& [path, message] : refused) Report(Icn2Png, path, message);
  if (icons.empty()) {
    Report(Icn2Png, directory, "no palmtop icons there");
    return 1;
  }
  const std::optional<SheetLayout> layout = LayOut(o, icons.size());
  if (!layout) return 1;
  // All pages are checked before the first is written; otherwise a clash on page 3 would show only
  // after two files had been replaced.
  if (const fs::path input = PageOnInput(directory, o.sheet, layout->pages); !input.empty()) {
    Report(Icn2Png, o.sheet, ReplacesInput(input) + ": nothing written");
    return 1;
  }
  PngRowEncoder encoder;
  for (int page = 0; page < layout->pages; ++page) {
    const fs::path name = PageName(o.sheet, page);
    const std::span<const uint8_t> png =
        EncodeSheetPage(icons, *layout, page, o.scale, o.inks, encoder);
    // An empty encoding counts as a failed write and skips WriteReplacing, so an existing picture
    // is not replaced by an empty file.
    const std::string_view message =
        png.empty() ? MessageCannotWrite : WriteMessage(WriteReplacing(name, png));
    if (!message.empty()) {
      Report(Icn2Png, name, message);
      // The first failure ends the sheet: pages already written stay, later ones are not tried.
      return 1;
    }
    Tell(Icn2Png, o.batch, directory, name);
  }
  // The sheet is complete for the icons that could be read, but a single refused one still makes
  // the status 1.
  return refused.empty() ? 0 : 1;
}

// What one thread keeps from icon to icon.
struct Painter {
  std::vector<uint8_t> buffer;
  icons::PalmtopImage image = icons::BlankPalmtopImage();
  Bitmap bitmap;
  PngEncoder encoder;
};

int PicturesMain(const Icn2PngOptions& o, const std::vector<fs::path>& inputs) {
  // One painter per worker, made before the threads start. The callback indexes this by worker
  // number without a lock, so the size has to cover every number RunFiles hands out.
  std::vector<Painter> painters(BatchWorkers(inputs.size(), Icn2Png.threads));
  return RunFiles(
      Icn2Png, o.batch, inputs,
      [&](std::size_t worker, std::size_t k, const OutputName& output, PendingWrite& pending) {
        Painter& painter = painters[worker];
        Outcome outcome =
            AboutInput(std::string(ReadIcon(inputs[k], painter.image, painter.buffer)));
        // A refused icon returns before BeginWrite, so pending stays as it was and no temporary
        // file is made.
        if (!outcome.ok()) return outcome;
        DrawIconBitmap(painter.image, o.scale, painter.bitmap);
        const std::span<const uint8_t> png = painter.encoder.Encode(painter.bitmap, o.inks);
        // Blames the output, not the icon: the input was read and accepted by this point.
        if (png.empty()) return AboutOutput(std::string(MessageCannotWrite));
        // Once this returns, the bytes are written out and the painter can take the next icon,
        // even if FinishWrite runs later on another thread. output.absent passes on what the
        // directory listing already showed.
        pending = BeginWrite(output.path, png, output.absent);
        // Says only that the icon was good; whether the write worked travels in pending and comes
        // out of FinishWrite.
        return outcome;
      });
}

}  // namespace

int Icn2PngMain(int argc, char** argv) {
  Icn2PngOptions options;
  std::vector<fs::path> inputs;
  if (std::string error = ReadOptions(argc, argv, Icn2PngTable, options, inputs); !error.empty())
    return UsageError(Icn2Png, error);
  // Comes before any look at the inputs, so --help and --version need no file named and end with
  // status 0.
  if (Answered(Icn2Png, options.batch)) return 0;
  return options.sheet.empty() ? PicturesMain(options, inputs) : SheetMain(options, inputs);
}

}  // namespace cli
