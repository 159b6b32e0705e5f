/*
 * Turns the command line into LaunchOptions, or into one line saying why it cannot.
 * ParseLaunchOptions matches each argument against the Options table and calls the entry's
 * function, which checks the value and stores it through a shared OptionReader. What is left after
 * the options becomes the program and its arguments, or goes to TakeFolders for the gallery and
 * LOOKSEE. Checks between options wait until all of them are read, so their order does not matter
 * there. Clock texts are tested for shape before their fields are read, because the field readers
 * use fixed columns.
 */
#include <sys/stat.h>

#include <array>
#include <cctype>
#include <charconv>
#include <cstring>
#include <fstream>
#include <string>

#include "launcher/launcher.h"
#include "launcher/screenshot.h"
#include "palmtop/args.h"

namespace palmtop {

namespace {

// Accepts a whole decimal number within both bounds. Trailing text fails the end test (12k stops
// at the k) and overflow comes back as an error code. The value may already be overwritten when
// the result is false: 12k leaves 12 in it.
bool ParseNumber(std::string_view text, int64_t& value, int64_t least, int64_t most) {
  if (text.empty()) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size() && value >= least && value <= most;
}

// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // January and February count as the last months of the year before, which puts the leap day at
  // the end of the counted year.
  y -= m <= 2;
  // Integer division rounds towards zero, so negative years are shifted first to round down: year
  // -1 gives era -1 and year 399 within it, not era 0.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned march = m > 2 ? m - 3 : m + 9;  // months from March
  // March to July have 153 days, and the pattern repeats every five months. 1 April has march = 1,
  // so (153 + 2) / 5 = 31 days lie before it.
  const unsigned doy = (153 * march + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era of 400 years has 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01.
  // For 1970-01-01 the era is 4, the year in it 369 and the day in it 135080: 584388 + 135080 -
  // 719468 = 0.
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// Checks no bounds, so the text must have passed ClockSyntaxValid. Leading zeros are plain
// decimal: 08 reads as 8.
int ClockField(std::string_view text, std::size_t at, std::size_t size) {
  int n = 0;
  std::from_chars(text.data() + at, text.data() + at + size, n);
  return n;
}

// Of a text whose shape ClockSyntaxValid accepts.
bool ClockDateExists(std::string_view text) {
  const int y = ClockField(text, 0, 4), mo = ClockField(text, 5, 2), d = ClockField(text, 8, 2);
  // February stands at 29 here, and the last test of the result takes that day away in other
  // years. The month is tested before it is used as an index, so month 00 never reaches the array.
  static constexpr std::array<int, 12> days = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return mo >= 1 && mo <= 12 && d >= 1 && d <= days[static_cast<std::size_t>(mo - 1)] &&
         !(mo == 2 && d == 29 && !leap);
}

// Only upper bounds are needed, as two digits cannot be negative. Hour 24 and a leap second, 60,
// are refused.
bool ClockTimeExists(std::string_view text) {
  return ClockField(text, 11, 2) <= 23 && ClockField(text, 14, 2) <= 59 &&
         ClockField(text, 17, 2) <= 59;
}

// What one option does with its value (empty for a flag); false and a
// one-line message when the value is bad.
struct OptionReader {
  // Refers to the caller's options, so values are stored as they are read and a later failure
  // leaves the earlier ones in place.
  LaunchOptions& options;
  // Shared by --keys and --keys-file, which both end in TakeScript.
  bool keysGiven = false;
  std::string error;

  bool Fail(std::string message) {
    error = std::move(message);
    return false;
  }
};

using Take = bool (*)(OptionReader&, std::string_view);

// The value flag decides the matching: a flag must equal the whole argument, while an option with
// a value is matched by CommandLine, which also extracts the value.
struct OptionSpec {
  std::string_view name;
  bool value;  // takes a value
  Take take;
};

// Names must match exactly, case included. Without a match the output keeps what it held.
template <typename T, std::size_t N>
bool Choose(std::string_view v, const std::array<std::pair<std::string_view, T>, N>& choices,
            T& out) {
  for (const auto& [name, choice] : choices) {
    if (name == v) {
      out = choice;
      return true;
    }
  }
  return false;
}

// Three characters are the least, so C= with no directory is refused. The letter is raised to a
// capital before the search for duplicates, so c=/a and C=/b collide. Whether the directory exists
// is not asked here.
bool TakeDrive(OptionReader& r, std::string_view v) {
  if (v.size() < 3 || v[1] != '=' || !std::isalpha(static_cast<unsigned char>(v[0])))
    return r.Fail("--drive wants X=DIR: " + std::string(v));
  const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(v[0])));
  for (const auto& d : r.options.drives)
    if (d.first == letter) return r.Fail(std::string("drive ") + letter + ": mapped twice");
  r.options.drives.emplace_back(letter, std::string(v.substr(2)));
  return true;
}

bool TakeScript(OptionReader& r, std::string_view text) {
  // Tested ahead of the script itself, so a repeated option is reported even if its text is bad
  // too.
  if (r.keysGiven) return r.Fail("only one of --keys and --keys-file may be given, once");
  r.keysGiven = true;
  if (text.size() > KeyScriptLimit)
    return r.Fail("the key script is over " + std::to_string(KeyScriptLimit) + " bytes");
  r.options.keys = ParseKeyScript(text);
  if (!r.options.keys.error.empty()) return r.Fail(r.options.keys.error);
  return true;
}

bool TakeKeysFile(OptionReader& r, std::string_view v) {
  const std::string file(v);
  struct stat st {};
  // Opening a directory as a stream can succeed and only the read fail, so it is caught first with
  // a clearer message. If stat itself fails, the open below reports it.
  if (stat(file.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
    return r.Fail("cannot read key file " + file + ": it is a directory");
  std::ifstream in(file, std::ios::binary);
  if (!in) return r.Fail("cannot read key file " + file);
  // One byte past the limit tells a script that is too long, read no further.
  std::string text(KeyScriptLimit + 1, '\0');
  // A file shorter than the buffer sets the fail and end bits, which is the normal case. Therefore
  // only the bad bit counts as an error, and gcount gives the real length.
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  if (in.bad()) return r.Fail("cannot read key file " + file);
  text.resize(static_cast<std::size_t>(in.gcount()));
  // TakeScript makes the same test, but only here can the message name the file.
  if (text.size() > KeyScriptLimit)
    return r.Fail("key file " + file + " is over " + std::to_string(KeyScriptLimit) +
                  " bytes, the most a key script may hold");
  return TakeScript(r, text);
}

bool TakeScreenshot(OptionReader& r, std::string_view v) {
  r.options.screenshot = v;
  // WriteScreenshot tests the ending again, but that is when the picture is written. Here a wrong
  // name stops the launch before the program runs.
  if (!IsScreenshotName(r.options.screenshot))
    return r.Fail("--screenshot wants a .png or .pbm file: " + std::string(v));
  return true;
}

bool TakeClock(OptionReader& r, std::string_view v) {
  if (!ClockSyntaxValid(v)) return r.Fail("--clock wants YYYY-MM-DDTHH:MM:SS: " + std::string(v));
  // ParseClock gives no reason for a refusal, so the tests below find it, from the date to the
  // time to the range. 2023-02-30T10:00:00 fails as a date, 2023-02-28T24:00:00 as a time, and
  // 1979-12-31T23:59:59 exists but lies before the earliest time.
  r.options.clock = ParseClock(v);
  if (!r.options.clock && !ClockDateExists(v))
    return r.Fail("--clock: the date " + std::string(v.substr(0, 10)) + " does not exist");
  if (!r.options.clock && !ClockTimeExists(v))
    return r.Fail("--clock: the time " + std::string(v.substr(11)) + " does not exist");
  if (!r.options.clock)
    return r.Fail(std::string("--clock wants a time from ") + ClockEarliestText + " to " +
                  ClockLatestText + ": " + std::string(v));
  return true;
}

bool TakeModel(OptionReader& r, std::string_view v) {
  static constexpr std::array<std::pair<std::string_view, Model>, 4> models = {
      {{"200", Model::Hp200}, {"100", Model::Hp100}, {"95", Model::Hp95}, {"pc", Model::Pc}}};
  if (!Choose(v, models, r.options.model))
    return r.Fail("--model wants 200, 100, 95 or pc: " + std::string(v));
  return true;
}

bool TakeClipboard(OptionReader& r, std::string_view v) {
  static constexpr std::array<std::pair<std::string_view, ClipboardMode>, 4> modes = {
      {{"on", ClipboardMode::On},
       {"off", ClipboardMode::Off},
       {"iret", ClipboardMode::Iret},
       {"busy", ClipboardMode::Busy}}};
  if (!Choose(v, modes, r.options.clipboard))
    return r.Fail("--clipboard wants on, off, iret or busy: " + std::string(v));
  return true;
}

// Shared by --heap and --write-limit, hence the name for the message. Zero is accepted, and the
// number goes straight into the option's field.
bool TakeBytes(OptionReader& r, std::string_view name, std::string_view v, int64_t& out) {
  if (!ParseNumber(v, out, 0, INT64_MAX))
    return r.Fail(std::string(name) + " wants a number of bytes: " + std::string(v));
  return true;
}

bool TakeScale(OptionReader& r, std::string_view v) {
  int64_t n = 0;
  // Zero, a number over ScaleLimit and plain nonsense share one message. The number is narrowed to
  // int only after this range test.
  if (!ParseNumber(v, n, 1, ScaleLimit))
    return r.Fail("--scale wants a positive number: " + std::string(v));
  r.options.scale = static_cast<int>(n);
  return true;
}

bool TakeTimeout(OptionReader& r, std::string_view v) {
  int64_t n = 0;
  if (!ParseNumber(v, n, 1, TimeoutLimit))
    return r.Fail("--timeout wants a number of seconds from 1 to " + std::to_string(TimeoutLimit) +
                  ": " + std::string(v));
  r.options.timeout = static_cast<int>(n);
  return true;
}

// clang-format off
constexpr auto Options = std::to_array<OptionSpec>({
  {"--help", false, [](OptionReader& r, std::string_view) { return r.options.help = true; }},
  {"--version", false, [](OptionReader& r, std::string_view) { return r.options.version = true; }},
  {"--demo", false, [](OptionReader& r, std::string_view) { return r.options.demo = true; }},
  {"--demo-reset", false, [](OptionReader& r, std::string_view) {
     // Sets demo as well, so --demo-reset works alone. The value of the assignment, true, doubles
     // as the success result, as in the other flags.
     return r.options.demo = r.options.demoReset = true; }},
  {"--gallery", false, [](OptionReader& r, std::string_view) { return r.options.gallery = true; }},
  {"--looksee", false, [](OptionReader& r, std::string_view) { return r.options.looksee = true; }},
  {"--headless", false, [](OptionReader& r, std::string_view) { return r.options.headless = true; }},
  {"--no-cgagraph", false, [](OptionReader& r, std::string_view) { r.options.cgagraph = false; return true; }},
  {"--drive", true, TakeDrive},
  {"--keys", true, TakeScript},
  {"--keys-file", true, TakeKeysFile},
  {"--screenshot", true, TakeScreenshot},
  {"--clock", true, TakeClock},
  {"--model", true, TakeModel},
  {"--clipboard", true, TakeClipboard},
  {"--heap", true, [](OptionReader& r, std::string_view v) { return TakeBytes(r, "--heap", v, r.options.heap); }},
  {"--write-limit", true, [](OptionReader& r, std::string_view v) { return TakeBytes(r, "--write-limit", v, r.options.writeLimit); }},
  {"--trace", true, [](OptionReader& r, std::string_view v) { r.options.trace = v; return true; }},
  {"--scale", true, TakeScale},
  {"--timeout", true, TakeTimeout},
});
// clang-format on

// The folders of --gallery, the path of --looksee; the drives C: and D: and
// those of the folders are theirs.
bool TakeFolders(LaunchOptions& o, std::span<char* const> rest, std::string& error) {
  // With both options given this is --gallery, and the message then names --looksee as the one it
  // cannot go with.
  const char* option = o.gallery ? "--gallery" : "--looksee";
  if ((o.gallery && o.looksee) || o.demo) {
    error = std::string(option) + " goes with neither --demo nor " +
            (o.gallery ? "--looksee" : "--gallery");
    return false;
  }
  if (rest.empty()) {
    error = std::string(option) + (o.gallery ? " needs a folder" : " needs a file or folder");
    return false;
  }
  if (o.looksee && rest.size() > 1) {
    error = "--looksee takes one file or folder";
    return false;
  }
  // LOOKSEE has at most one path by now, so the message need only speak of the gallery.
  if (rest.size() > static_cast<std::size_t>(FolderDriveCount)) {
    error = "--gallery takes at most " + std::to_string(FolderDriveCount) + " folders";
    return false;
  }
  for (char* path : rest) {
    // An option written after the first folder lands among the folders and would be taken for a
    // path. A folder whose name really starts with two dashes can be given as ./--name. An empty
    // path ends the test at its first character.
    if (path[0] == '-' && path[1] == '-') {
      error = std::string("options go before the folders: ") + path;
      return false;
    }
    o.folders.emplace_back(path);
  }
  // The last letter the folders will take: three folders from E: give E + 3 - 1 = G. A --drive for
  // C:, D: or E: to G: is then refused, while H: stays free. OwnFolders hands out the same letters
  // in the same order.
  const char last = static_cast<char>(FirstFolderDrive + static_cast<int>(rest.size()) - 1);
  for (const auto& [letter, dir] : o.drives) {
    if (letter == 'C' || letter == 'D' || (letter >= FirstFolderDrive && letter <= last)) {
      error = std::string(option) + " maps drives C: to " + last + ": itself; drive " + letter +
              ": is given";
      return false;
    }
  }
  // The words after the options were all folders, so the program is fixed here. LOOKSEE's argument
  // is added later by OwnFolders.
  o.program = o.gallery ? DemoProgram : BrowserProgram;
  return true;
}

}  // namespace

// The clock range, the timeout's default and its limit are written out by hand, so they must be
// changed together with the constants. A new entry in Options needs its line here too.
const char* LaunchUsage() {
  return "usage: palmtop [OPTIONS] PROGRAM [ARGUMENTS...]\n"
         "       palmtop [OPTIONS] --demo [PROGRAM [ARGUMENTS...]]\n"
         "       palmtop [OPTIONS] --gallery DIR [DIR...]\n"
         "       palmtop [OPTIONS] --looksee FILE|DIR\n"
         "  --demo               run the gallery (or PROGRAM) on your own copy of the\n"
         "                       demo drive C:, the programs on the read-only drive D:\n"
         "  --demo-reset         the same on a fresh copy (the old one is kept aside)\n"
         "  --gallery DIR...     the gallery on your own folders of icons (drives E:, F:, ...)\n"
         "  --looksee FILE|DIR   LOOKSEE on that icon file (browsing its folder) or folder\n"
         "  --drive X=DIR        map drive X: to the host directory DIR (repeatable)\n"
         "  --headless           no window; keys come from --keys\n"
         "  --keys SCRIPT        the key script\n"
         "  --keys-file FILE     the key script, read from FILE\n"
         "  --screenshot FILE    write the screen at the end (.png or .pbm)\n"
         "  --clock YYYY-MM-DDTHH:MM:SS   the local time the programs see\n"
         "                       (1980-01-01T00:00:00 to 2106-02-07T06:28:15)\n"
         "  --model 200|100|95|pc         what the identification call answers\n"
         "  --no-cgagraph        the graphics service is not resident at start\n"
         "  --clipboard on|off|iret|busy  the clipboard service\n"
         "  --heap BYTES         the heap each program may take\n"
         "  --write-limit BYTES  DOS file bytes the programs may write in all\n"
         "  --trace FILE         log every service call and program start\n"
         "  --scale N            window scale\n"
         "  --timeout SECONDS    headless bound on a program that neither exits nor waits\n"
         "                       (20; at most 86400)\n"
         "  --version            print the version and exit\n"
         "  --help               print this and exit\n"
         "Options take their value as --name VALUE or --name=VALUE.\n"
         "In the window: F11 or the menu key is the palmtop's MENU key (the menu bar);\n"
         "F12 turns full screen on and off; Ctrl+F12 saves a screenshot in your\n"
         "pictures folder.\n";
}

bool ClockSyntaxValid(std::string_view text) {
  // The length comes first, because it makes the fixed indexes after it valid.
  if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
      text[16] != ':')
    return false;
  // The 14 places that are not separators. Only the shape is judged: 2024-99-99T99:99:99 passes
  // and is left to the date and time tests.
  for (std::size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u, 11u, 12u, 14u, 15u, 17u, 18u})
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
  return true;
}

std::optional<int64_t> ParseClock(std::string_view text) {
  // The shape test must stay first, as the other two read fixed columns.
  if (!ClockSyntaxValid(text) || !ClockDateExists(text) || !ClockTimeExists(text)) return {};
  const int y = ClockField(text, 0, 4), mo = ClockField(text, 5, 2), d = ClockField(text, 8, 2);
  const int h = ClockField(text, 11, 2), mi = ClockField(text, 14, 2), s = ClockField(text, 17, 2);
  // No time zone is applied: the local time is counted as if it were UTC. 1980-01-01T00:00:00 is
  // 3652 days, or 315532800 seconds.
  const int64_t t = DaysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d)) * 86400 +
                    h * 3600 + mi * 60 + s;
  if (t < ClockEarliest || t > ClockLatest) return {};
  return t;
}

bool ParseLaunchOptions(int argc, char** argv, LaunchOptions& o, std::string& error) {
  OptionReader reader{o, false, {}};
  CommandLine line(argc, argv, CommandLine::Inputs::End);
  while (line.Next()) {
    const std::string_view arg = line.arg();
    const OptionSpec* found = nullptr;
    std::string_view value;
    for (const OptionSpec& spec : Options) {
      // A flag with a value attached, such as --help=x, matches nothing and ends as an unknown
      // option.
      if (spec.value ? line.Value(spec.name, value) : arg == spec.name) {
        found = &spec;
        break;
      }
      // Asked after each entry that did not match, so that the message names the option whose
      // value is absent.
      if (line.missing()) {
        error = std::string(spec.name) + " needs a value";
        return false;
      }
    }
    if (found == nullptr) {
      error = "unknown option " + std::string(arg);
      return false;
    }
    if (!found->take(reader, value)) {
      error = reader.error;
      return false;
    }
    // Arguments after this one are not looked at: --help --bogus prints the help, while --bogus
    // --help fails on the first.
    if (o.help || o.version) return true;  // need no program
  }
  std::span<char* const> rest = line.rest();
  // Comes before the demo branch so that TakeFolders can refuse a mix with --demo.
  if (o.gallery || o.looksee) return TakeFolders(o, rest, error);
  if (o.demo) {
    // Checked after the loop, so --drive is caught on either side of --demo. Letters other than C
    // and D may be added to the demo.
    for (const auto& [letter, dir] : o.drives) {
      if (letter == 'C' || letter == 'D') {
        error = std::string("--demo maps drives C: and D: itself; drive ") + letter + ": is given";
        return false;
      }
    }
    // Without a program the demo is the gallery; with one, that program
    // runs on the same copy (LOOKSEE, the editor, the saver by themselves).
    if (rest.empty()) {
      o.program = DemoProgram;
      return true;
    }
  }
  if (rest.empty()) {
    error = "no program given";
    return false;
  }
  o.program = rest[0];
  // Words after the program are passed on unexamined, even when they look like launcher options.
  for (std::size_t k = 1; k < rest.size(); ++k) o.arguments.emplace_back(rest[k]);
  return true;
}

}  // namespace palmtop
