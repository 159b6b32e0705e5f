/*
 * Runs the thumbnailer's command line: it settles --help and --version, checks the arguments, then
 * reads the icon, has it checked, draws it and writes the PNG. A stage that fails ends the run
 * with a message on stderr and a status, 2 for bad arguments and 1 for the files, so the output is
 * opened only once the icon has been accepted.
 */
#include "desktop/thumbnailer.h"

#include <charconv>
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/render.h"
#include "palmtop/version.h"

namespace desktop {

namespace {

constexpr const char* Usage = "usage: icn-thumbnailer INPUT.ICN OUTPUT.png SIZE\n";

constexpr const char* Help =
    "Makes the thumbnail of a palmtop icon (.ICN) that a file manager shows:\n"
    "a PNG SIZE pixels wide, black on white, as high as the icon's 44 x 32\n"
    "shape gives. File managers run it from its .thumbnailer entry as\n"
    "icn-thumbnailer %i %o %s.\n"
    "\n"
    "  SIZE          the thumbnail's width in pixels, 1 to 4096\n"
    "  --help        this text\n"
    "  --version     the program's name and version\n"
    "\n"
    "Exit status: 0 written, 1 the icon was refused or the picture could not\n"
    "be written, 2 usage error.\n";

int UsageError(const std::string& message) {
  std::fprintf(stderr, "icn-thumbnailer: %s\n%s", message.c_str(), Usage);
  return 2;
}

}  // namespace

int ThumbnailerMain(int argc, char** argv) {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  // Recognised only as the sole argument; among three it would be taken as a file name or size.
  if (args.size() == 1 && args[0] == "--help") {
    std::printf("%s\n%s", Usage, Help);
    return 0;
  }
  if (args.size() == 1 && args[0] == "--version") {
    std::printf("icn-thumbnailer %s\n", palmtop::ProjectVersion);
    return 0;
  }
  if (args.size() != 3) return UsageError("wants three arguments");
  const std::string_view sizeText = args[2];
  int size = 0;
  const auto [end, ec] = std::from_chars(sizeText.data(), sizeText.data() + sizeText.size(), size);
  // from_chars stops at the first character that is no digit, so 128px parses as 128 and is
  // refused by the end check; a number too big for int sets ec.
  if (ec != std::errc() || end != sizeText.data() + sizeText.size() || size < 1 ||
      size > ThumbnailLimit)
    return UsageError("SIZE takes a whole number from 1 to " + std::to_string(ThumbnailLimit) +
                      ": " + std::string(sizeText));

  const std::string input(args[0]);
  std::ifstream in(input, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "icn-thumbnailer: %s: cannot read it\n", input.c_str());
    return 1;
  }
  std::vector<uint8_t> bytes(icons::PalmtopReadLimit);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // A file shorter than the limit sets the stream's fail bit, which is no error here: gcount tells
  // what came, and an empty file goes to the reader as no bytes.
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  icons::PalmtopImage image{};
  const icons::Check check = icons::ReadPalmtopIcon(bytes, image);
  if (!check.ok()) {
    std::fprintf(stderr, "icn-thumbnailer: %s: %.*s\n", input.c_str(),
                 static_cast<int>(check.message.size()), check.message.data());
    return 1;
  }
  const std::string output(args[1]);
  const std::string why = WritePng(output, Thumbnail(image, size));
  if (!why.empty()) {
    std::fprintf(stderr, "icn-thumbnailer: cannot write %s: %s\n", output.c_str(), why.c_str());
    return 1;
  }
  return 0;
}

}  // namespace desktop
