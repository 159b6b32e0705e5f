/*
 * Draws the help, about and location windows and works out how a long path is shortened for the
 * last of them. Where a window's size depends on its text, the text is measured first; then the
 * window is opened, drawn over at screen coordinates, and closed once ReadKey returns. The
 * location screen reads the icon list and the cursor but changes neither, and LocationText tests
 * its candidates against the same side margins that the window is opened with.
 */
#include "gallery/screens.h"

#include "gallery/about_picture.h"
#include "gallery/state.h"
#include "kit/graphics/graphics.h"
#include "kit/keys/keys.h"
#include "kit/windows/windows.h"

const KeyLabels PressAnyKeyLabels = {nullptr, "Press", "Any", "Key", nullptr,
                                     nullptr, "Press", "Any", "Key", nullptr};

// Ten rows from 42 in steps of 12 put the last at 150. An eleventh would start at 162, almost on
// the window's bottom at 165, so a longer list needs new Help constants as well as a new array
// size.
const std::array<const char*, 10> GalleryHelpLines = {
    "F1 .......... This Help Screen",
    "F2 .......... Create a New Icon",
    "F3/ENTER .... Edit Icon Under Cursor",
    "F4/DEL ...... Delete Icon Under Cursor",
    "F5 .......... Rescan the Icon Directories",
    "F6 .......... Show the Current Icon Location and Name",
    "F7 .......... Open Icon Browser Program",
    "F8 .......... Open Icon Saver Program",
    "ARROW Keys .. Move the cursor to next Icon",
    "F10 or ESC .. Quits the Program",
};

namespace {

constexpr int16_t HelpTop = 25;
constexpr int16_t HelpBottom = 165;
constexpr int16_t HelpFirstRow = 42;
constexpr int16_t HelpRowStep = 12;
constexpr int16_t FrameRoom = 15;  // between the text and the window's sides
constexpr int16_t AboutX1 = 69, AboutY1 = 13, AboutX2 = 572, AboutY2 = 183;
constexpr int16_t AboutPictureX = 70, AboutPictureY = 24;
constexpr int16_t LocationRoom = 20;  // above and below the path
constexpr std::string_view Ellipsis = "...";

int16_t Centred(int16_t width, int16_t room) {
  return static_cast<int16_t>((room - width) / 2);
}

// The location window for a path `width` wide stays on the screen.
bool LocationFits(int16_t width) {
  // At 640 pixels a width of 608 gives c = 16 and a window from 1 to 639, which just fits; 624
  // gives c = 8 and a left side of -7.
  const int16_t c = Centred(width, ScreenWidth);
  return c - FrameRoom >= 0 && width + c + FrameRoom <= ScreenWidth - 1;
}

}  // namespace

std::string LocationText(std::string_view path) {
  auto fits = [](std::string_view text) { return LocationFits(TextWidthFn(Font16x12, text)); };
  if (fits(path)) return std::string(path);
  // Whole names first: the drive and the first directory (or the drive
  // alone), "\...", then as many whole trailing directories as fit, and the
  // file name always.
  const std::size_t root = path.find('\\');
  // Stays npos when the path has no backslash or only one, and the loop below then skips that
  // head.
  const std::size_t second = root == std::string_view::npos ? root : path.find('\\', root + 1);
  for (std::size_t headEnd : {second, root}) {
    if (headEnd == std::string_view::npos) continue;
    // The first cut drops one directory after the head and each later cut one more, so the first
    // text that fits keeps the most.
    for (std::size_t cut = path.find('\\', headEnd + 1); cut != std::string_view::npos;
         cut = path.find('\\', cut + 1)) {
      std::string shown(path.substr(0, headEnd));
      shown += "\\";
      shown += Ellipsis;
      shown += path.substr(cut);
      if (fits(shown)) return shown;
    }
  }
  // A name too long even so: the characters of both ends.
  for (std::size_t kept = path.size(); kept-- > 0;) {
    // An odd count gives the extra character to the tail, where the file name is: 35 kept are 17
    // in front and 18 behind.
    const std::size_t head = kept / 2;
    std::string shown(path.substr(0, head));
    shown += Ellipsis;
    shown += path.substr(path.size() - (kept - head));
    if (fits(shown)) return shown;
  }
  return std::string(Ellipsis);
}

void ShowGalleryHelp() {
  // Below any real width, so the first line always sets `left`.
  int16_t widest = -1;
  int16_t left = 0;
  for (const char* line : GalleryHelpLines) {
    const int16_t width = TextWidthFn(Font10x11, line);
    if (width > widest) {
      widest = width;
      left = Centred(width, ScreenWidth);
    }
  }
  Window* window = WindowOpen(WinStylePlain, static_cast<int16_t>(left - FrameRoom), HelpTop,
                              static_cast<int16_t>(left + widest + FrameRoom), HelpBottom,
                              "P r o g r a m   H e l p");
  for (std::size_t i = 0; i < GalleryHelpLines.size(); ++i) {
    DrawTextFn(left, static_cast<int16_t>(HelpFirstRow + HelpRowStep * static_cast<int16_t>(i)),
               RuleCell, Font10x11, GalleryHelpLines[i]);
  }
  ReadKey();
  WindowClose(window);
}

void ShowGalleryAbout() {
  Window* window =
      WindowOpen(WinStylePlain, AboutX1, AboutY1, AboutX2, AboutY2, "A b o u t   M O S A K");
  GrPutImage(AboutPictureX, AboutPictureY, RuleReplace, AboutPicture);
  DrawKeyLabels(PressAnyKeyLabels);
  ReadKey();
  WindowClose(window);
}

void ShowLocation() {
  // Also covers an empty list, where no index is valid.
  if (CursorIndex < 0 || CursorIndex >= IconCount) return;
  const std::string path = LocationText(IconList[static_cast<std::size_t>(CursorIndex)]);
  const int16_t a = TextWidthFn(Font16x12, path);
  const int16_t b = FontHeightFn(Font16x12);
  const int16_t c = Centred(a, ScreenWidth);
  const int16_t d = Centred(b, ScreenHeight);
  Window* window =
      WindowOpen(WinStyleLocation, static_cast<int16_t>(c - FrameRoom),
                 static_cast<int16_t>(d - LocationRoom), static_cast<int16_t>(a + c + FrameRoom),
                 static_cast<int16_t>(b + d + LocationRoom), "Icon Location and Name");
  DrawTextFn(c, d, RuleCell, Font16x12, path);
  DrawKeyLabels(PressAnyKeyLabels);
  ReadKey();
  WindowClose(window);
}
