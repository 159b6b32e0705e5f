/*
 * Takes an icon from a file on disk to the main screen. ReadStart fetches the bytes, the icons
 * layer checks or converts them, and a refusal at either step ends in a notice and -1.
 * LoadPalmtopIcon goes on to ShowIcon by itself, while ConvertWindowsIcon stops at the converted
 * image and leaves showing it to the caller. ShowIcon draws the name, the kind, an enlarged
 * picture made of text characters and the actual-size image, and updates CurrentIcon.
 */
#include "browser/show.h"

#include <array>
#include <cctype>
#include <span>

#include "browser/frame.h"
#include "browser/screen/draw.h"
#include "icons/windows_icon.h"
#include "platform/dos.h"

namespace looksee {

namespace {

constexpr int16_t NameX = 5;
constexpr int16_t NameY = 40;
constexpr int16_t KindY = 60;
constexpr std::string_view NameBlank = "            ";  // 12: any 8.3 name
// As long as "(Palmtop)" and "(Windows)", 9 characters each.
constexpr std::string_view KindBlank = "         ";
constexpr int16_t EnlargedX = 140;
constexpr int16_t EnlargedY = 13;
constexpr int16_t EnlargedLineHeight = 11;
constexpr int EnlargedLines = icons::PalmtopHeight / 2;

// Code page 437 block characters.
constexpr char FullBlock = static_cast<char>(219);
constexpr char UpperHalf = static_cast<char>(223);
constexpr char LowerHalf = static_cast<char>(220);

// Up to buffer.size() bytes of the file: the count read (a failed read counts
// as none), or -1 when the file cannot be opened.
int32_t ReadStart(std::string_view path, std::span<uint8_t> buffer) {
  const platform::dos::Handle handle = platform::dos::Open(path, platform::dos::Access::Read);
  if (handle == platform::dos::InvalidHandle) return -1;
  std::size_t total = 0;
  for (;;) {  // DOS may hand a file over in pieces; stop at its end or the buffer's
    const int32_t got = platform::dos::Read(handle, buffer.subspan(total));
    // An error part-way ends the loop like the end of the file, and the bytes already read still
    // count.
    if (got <= 0) break;
    total += static_cast<std::size_t>(got);
    // A file longer than the buffer is cut here, so the caller sees a count equal to the buffer's
    // size.
    if (total == buffer.size()) break;
  }
  platform::dos::Close(handle);
  return static_cast<int32_t>(total);
}

}  // namespace

// Copies the globals at the moment of the call; a later change of the options affects only later
// conversions.
icons::ConversionOptions CurrentConversionOptions() {
  icons::ConversionOptions options;
  options.colours = ColourTable;
  options.blackBackground = BlackBackground;
  options.reverseVideo = ReverseVideo;
  return options;
}

int LoadPalmtopIcon(PathBuffer& path) {
  std::array<uint8_t, icons::PalmtopReadLimit> buffer{};
  const int32_t size = ReadStart(PathText(path), buffer);
  if (size < 0) {
    NoticeBox("ERROR", PathText(path), icons::MessageIcnNotFound);
    return -1;
  }
  PalmtopImage image{};
  // Only the bytes read are passed on, so the zeros filling the rest of the buffer are not taken
  // for file contents.
  const icons::Check check =
      icons::ReadPalmtopIcon(std::span(buffer).first(static_cast<std::size_t>(size)), image);
  if (!check.ok()) {
    NoticeBox("ERROR", PathText(path), check.message);
    return -1;
  }
  // Reached only with an accepted image, so a refused file leaves CurrentIcon as it was.
  ShowIcon(image, path);
  return 0;
}

int ConvertWindowsIcon(PalmtopImage& image, std::string_view path) {
  std::array<uint8_t, icons::WindowsReadLimit> buffer{};
  const int32_t size = ReadStart(path, buffer);
  if (size < 0) {
    NoticeBox("ERROR", path, icons::MessageIcoNotFound);
    return -1;
  }
  const icons::Check check = icons::ConvertWindowsIcon(
      std::span(buffer).first(static_cast<std::size_t>(size)), CurrentConversionOptions(), image);
  if (!check.ok()) {
    NoticeBox("ERROR", path, check.message);
    return -1;
  }
  return 0;
}

void ShowIcon(const PalmtopImage& image, PathBuffer& path) {
  ScrSelectFont(Font10x11);
  ScrSetRule(RuleCell);

  // Blanked first, as a shorter name would leave the end of a longer one standing.
  ScrWriteText(NameX, NameY, NameBlank);
  const std::size_t length = PathText(path).size();
  // The name is found by length, as BaseName returns a view and not a position: C:\ICONS\clock.icn
  // has 18 characters, 9 of them the name, so capitals start at index 9 and the directory keeps
  // its case.
  const std::size_t nameAt = length - BaseName(PathText(path)).size();
  for (std::size_t k = nameAt; k < length; ++k)
    path[k] = static_cast<char>(std::toupper(static_cast<unsigned char>(path[k])));
  ScrWriteText(NameX, NameY, BaseName(PathText(path)));

  ScrWriteText(NameX, KindY, KindBlank);
  // The kind comes from the view mode, not from the image or the file's extension.
  ScrWriteText(NameX, KindY, PalmtopMode == 1 ? "(Palmtop)" : "(Windows)");

  // Recorded after the loop above, so CurrentIcon holds the name in capitals.
  SetPath(CurrentIcon, PathText(path));

  // Each character stands for two pixels of one column, the upper and the
  // lower of a pair of rows; every line covers the one shown before.
  std::array<char, icons::PalmtopWidth> line{};
  for (int r = 0; r < EnlargedLines; ++r) {
    for (int x = 0; x < icons::PalmtopWidth; ++x) {
      const bool upper = icons::PalmtopPixel(image, x, 2 * r);
      const bool lower = icons::PalmtopPixel(image, x, 2 * r + 1);
      line[static_cast<std::size_t>(x)] =
          upper ? (lower ? FullBlock : UpperHalf) : (lower ? LowerHalf : ' ');
    }
    ScrWriteText(EnlargedX, static_cast<int16_t>(EnlargedY + EnlargedLineHeight * r),
                 std::string_view(line.data(), line.size()));
  }

  ShowActualSize(image);
}

// The result points into `path` and lives no longer than its text. A path that ends in a separator
// gives an empty name, and a colon does not separate: C:A.ICN comes back whole.
std::string_view BaseName(std::string_view path) {
  const std::size_t slash = path.find_last_of("\\/");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

void ShowActualSize(const PalmtopImage& image) {
  // The frame takes the colour and rule already set by the caller; only the image names its own
  // rule.
  ScrBox(27, 97, 76, 134, FillOutline);
  ScrPutImage(30, 100, RuleReplace, image);
}

}  // namespace looksee
