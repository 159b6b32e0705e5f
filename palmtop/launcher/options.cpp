/*
 * Turns the launcher's command line into a LaunchOptions. Options are read left to right up to the
 * first argument that does not start with "--"; that one is the program, and what follows goes to
 * it unread. Each value is checked as it is met, and the first bad one stops the parse with a
 * message in `error`, leaving the fields set so far as they are. Number and date helpers do the
 * strict parts: they accept a text only when all of it fits the form.
 */
#include <cctype>
#include <charconv>
#include <cstring>
#include <fstream>
#include <sstream>

#include "palmtop/launcher.h"
#include "palmtop/screenshot.h"

namespace palmtop {

namespace {

// from_chars stops at the first character that does not fit, so the end is compared too: "12k"
// stops after 2 characters and fails. An overflow shows in `ec`. `value` may have been written
// even when the answer is false.
bool ParseNumber(const std::string& text, int64_t& value, int64_t least) {
  if (text.empty()) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size() && value >= least;
}

// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, so a leap day falls at the end of its year and shifts no later
  // month.
  y -= m <= 2;
  // Division truncates towards zero; the 399 makes it round down for negative years.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // For 1970-01-01: y is 1969, era 4, yoe 369, doy 306, doe 135080, and 4 * 146097 + 135080 -
  // 719468 = 0.
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

}  // namespace

const char* LaunchUsage() {
  // The 20 shown for --timeout repeats the default in LaunchOptions; the two must change together.
  return "usage: palmtop [OPTIONS] PROGRAM [ARGUMENTS...]\n"
         "  --drive X=DIR        map drive X: to the host directory DIR (repeatable)\n"
         "  --headless           no window; keys come from --keys\n"
         "  --keys SCRIPT        the key script\n"
         "  --keys-file FILE     the key script, read from FILE\n"
         "  --screenshot FILE    write the screen at the end (.png or .pbm)\n"
         "  --clock YYYY-MM-DDTHH:MM:SS   the local time the programs see\n"
         "  --model 200|100|95|pc         what the identification call answers\n"
         "  --no-cgagraph        the graphics service is not resident at start\n"
         "  --clipboard on|off|iret|busy  the clipboard service\n"
         "  --heap BYTES         the heap each program may take\n"
         "  --write-limit BYTES  DOS file bytes the programs may write in all\n"
         "  --trace FILE         log every service call and program start\n"
         "  --scale N            window scale\n"
         "  --timeout SECONDS    headless bound on a program that neither exits nor waits (20)\n";
}

std::optional<int64_t> ParseClock(const std::string& text) {
  int y, mo, d, h, mi, s;
  char tail;
  if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
      text[16] != ':')
    return {};
  // sscanf alone would let blanks and signs through, as in "+1" for a month.
  for (std::size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u, 11u, 12u, 14u, 15u, 17u, 18u})
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return {};
  if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &tail) != 6)
    return {};
  static constexpr int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  // The month is tested before it indexes `days`. February has 29 there, so the leap test stands
  // apart.
  if (y < 1980 || mo < 1 || mo > 12 || d < 1 || d > days[mo - 1] || (mo == 2 && d == 29 && !leap) ||
      h > 23 || mi > 59 || s > 59)
    return {};
  // The day count is 64-bit, which keeps the product from overflowing an int: 1980-01-01T00:00:00
  // gives 3652 * 86400 = 315532800.
  return DaysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d)) * 86400 + h * 3600 +
         mi * 60 + s;
}

bool ParseLaunchOptions(int argc, char** argv, LaunchOptions& o, std::string& error) {
  bool keysGiven = false;
  int i = 1;
  // Leaves `i` on the value, and the loop's own ++i then steps past it. The next argument is taken
  // whatever it looks like, even when it starts with "--".
  auto value = [&](const char* option, std::string& out) {
    if (i + 1 >= argc) {
      error = std::string(option) + " needs a value";
      return false;
    }
    out = argv[++i];
    return true;
  };
  for (; i < argc; ++i) {
    std::string a = argv[i];
    std::string v;
    if (a.size() < 2 || a.compare(0, 2, "--") != 0) break;
    // Lets a program whose name starts with "--" be given.
    if (a == "--") {
      ++i;
      break;
    }
    // Succeeds without a program, so the caller has to look at `help` before it uses `program`.
    if (a == "--help") {
      o.help = true;
      return true;
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--no-cgagraph") {
      o.cgagraph = false;
    } else if (a == "--drive") {
      if (!value("--drive", v)) return false;
      if (v.size() < 3 || v[1] != '=' || !std::isalpha(static_cast<unsigned char>(v[0]))) {
        error = "--drive wants X=DIR: " + v;
        return false;
      }
      // Upper case first, so that c=DIR and C=DIR count as the same drive.
      char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(v[0])));
      for (auto& d : o.drives) {
        if (d.first == letter) {
          error = std::string("drive ") + letter + ": mapped twice";
          return false;
        }
      }
      o.drives.emplace_back(letter, v.substr(2));
    } else if (a == "--keys" || a == "--keys-file") {
      if (!value(a.c_str(), v)) return false;
      // One flag serves both options, since each would replace the same script.
      if (keysGiven) {
        error = "only one of --keys and --keys-file may be given, once";
        return false;
      }
      keysGiven = true;
      if (a == "--keys-file") {
        std::ifstream in(v, std::ios::binary);
        if (!in) {
          error = "cannot read key file " + v;
          return false;
        }
        std::ostringstream text;
        text << in.rdbuf();
        v = text.str();
      }
      o.keys = ParseKeyScript(v);
      if (!o.keys.error.empty()) {
        error = o.keys.error;
        return false;
      }
    } else if (a == "--screenshot") {
      if (!value("--screenshot", o.screenshot)) return false;
      if (!IsScreenshotName(o.screenshot)) {
        error = "--screenshot wants a .png or .pbm file: " + o.screenshot;
        return false;
      }
    } else if (a == "--clock") {
      if (!value("--clock", v)) return false;
      o.clock = ParseClock(v);
      if (!o.clock) {
        error = "--clock wants YYYY-MM-DDTHH:MM:SS: " + v;
        return false;
      }
    } else if (a == "--model") {
      if (!value("--model", v)) return false;
      if (v == "200")
        o.model = Model::Hp200;
      else if (v == "100")
        o.model = Model::Hp100;
      else if (v == "95")
        o.model = Model::Hp95;
      else if (v == "pc")
        o.model = Model::Pc;
      else {
        error = "--model wants 200, 100, 95 or pc: " + v;
        return false;
      }
    } else if (a == "--clipboard") {
      if (!value("--clipboard", v)) return false;
      if (v == "on")
        o.clipboard = ClipboardMode::On;
      else if (v == "off")
        o.clipboard = ClipboardMode::Off;
      else if (v == "iret")
        o.clipboard = ClipboardMode::Iret;
      else if (v == "busy")
        o.clipboard = ClipboardMode::Busy;
      else {
        error = "--clipboard wants on, off, iret or busy: " + v;
        return false;
      }
    } else if (a == "--heap" || a == "--write-limit") {
      if (!value(a.c_str(), v)) return false;
      int64_t n = 0;
      // The least value 0 keeps -1, the default of both fields, out of the user's reach.
      if (!ParseNumber(v, n, 0)) {
        error = a + " wants a number of bytes: " + v;
        return false;
      }
      (a == "--heap" ? o.heap : o.writeLimit) = n;
    } else if (a == "--trace") {
      if (!value("--trace", o.trace)) return false;
    } else if (a == "--scale" || a == "--timeout") {
      if (!value(a.c_str(), v)) return false;
      int64_t n = 0;
      // The upper bound also makes the cast to int lossless. A scale of 0 is refused here, as the
      // field uses it for "fit the display".
      if (!ParseNumber(v, n, 1) || n > 100000) {
        error = a + " wants a positive number: " + v;
        return false;
      }
      (a == "--scale" ? o.scale : o.timeout) = static_cast<int>(n);
    } else {
      error = "unknown option " + a;
      return false;
    }
  }
  // Also reached when "--" is the last argument.
  if (i >= argc) {
    error = "no program given";
    return false;
  }
  o.program = argv[i++];
  for (; i < argc; ++i) o.arguments.emplace_back(argv[i]);
  return true;
}

}  // namespace palmtop
