/*
 * Compares screen shots with icons and text pixel by pixel, and makes the drives and icon files
 * the tests start from. EditorShows and GalleryCellShows give an empty string when all matches and
 * otherwise name the first difference, so callers compare with "". The text checks give a
 * GoogleTest result that carries its own message; TextShowsAnywhere tries TextShows at each place
 * where the text fits. An empty shot or an unknown font counts as a failed check.
 */
#include "support/editor_drive.h"

#include <algorithm>
#include <random>

#include "palmtop/fonts.h"

namespace editortest {

namespace {

// Where the editor draws; kept here as numbers so that a moved screen
// shows up as a failing test.
constexpr int GridLeft = 14, GridTop = 18, Pitch = 5;
// The grid ends at 14 + 44 x 5 = 234, so the actual-size picture starts clear to its right.
constexpr int ActualLeft = 262, ActualTop = 22;
// The gallery's grid.
constexpr int CellLeft = 2, CellTop = 12, CellWidth = 58, CellHeight = 44;
// The icon sits in the middle of its cell: 7 + 44 + 7 = 58 and 6 + 32 + 6 = 44. Eleven cells reach
// from 2 to 640.
constexpr int IconInsetX = 7, IconInsetY = 6, Columns = 11;

void MakeSmallC(const fs::path& c) {
  fs::create_directories(c / "BIN");
  fs::create_directories(c / "ICONS");
  fs::copy_file(e2e::Bin("mosak"), c / "BIN" / "MOSAK.EXE");
  // The program named in IconEdit has to match the one Drives passes below. Lines end in CR LF, as
  // DOS text does.
  e2e::WriteFile(c / "BIN" / "MOSAK.CFG",
                 "[Settings]\r\nIconPath=C:\\ICONS\r\nMAXCONS=200\r\n"
                 "IconEdit=D:\\BIN\\ICN200LX.EXE\r\n");
}

}  // namespace

Drives::Drives(bool demo)
    : ProgramDrives({"icnedit", "ICN200LX.EXE"}, demo, {"BIN/MOSAK.EXE"}, MakeSmallC) {}

icons::PalmtopImage RandomPicture(unsigned seed) {
  std::mt19937 random(seed);
  icons::PalmtopImage picture = icons::BlankPalmtopImage();
  for (int y = 0; y < icons::PalmtopHeight; ++y)
    for (int x = 0; x < icons::PalmtopWidth; ++x)
      icons::SetPalmtopPixel(picture, x, y, random() % 3 == 0);
  return picture;
}

std::string Bytes(const icons::PalmtopImage& picture) {
  return {picture.begin(), picture.end()};
}

bool ReadIcon(const fs::path& path, icons::PalmtopImage& picture) {
  const std::string bytes = e2e::ReadFile(path);
  const std::vector<uint8_t> data(bytes.begin(), bytes.end());
  return icons::ReadPalmtopIcon(data, picture).ok();
}

testing::AssertionResult TextShows(const e2e::Picture& shot, int x, int y, uint16_t font,
                                   std::string_view text, bool inverted) {
  const palmtop::Font* f = palmtop::FindFont(font);
  if (f == nullptr || shot.empty()) return testing::AssertionFailure() << "no font or picture";
  // Bytes in a glyph row, rounded up: 8 columns take 1, 10 take 2.
  const int stride = (f->width + 7) / 8;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto glyph = palmtop::Glyph(*f, static_cast<uint8_t>(text[i]));
    for (int row = 0; row < f->height; ++row)
      for (int col = 0; col < f->width; ++col) {
        const int px = x + static_cast<int>(i) * f->width + col, py = y + row;
        if (px < 0 || py < 0 || px >= shot.width || py >= shot.height)
          return testing::AssertionFailure() << "\"" << text << "\" runs off the screen";
        // The leftmost column is the highest bit: column 9 is in byte 1, shifted down by 6.
        const bool ink =
            ((glyph[static_cast<std::size_t>(row * stride + col / 8)] >> (7 - col % 8)) & 1) != 0;
        // Paper is compared as well as ink, so a solid block does not pass for text; inverted
        // swaps the two.
        if (shot.at(px, py) != (ink != inverted))
          return testing::AssertionFailure()
                 << "\"" << text << "\" at (" << x << ", " << y << "): character " << i
                 << " differs at (" << px << ", " << py << ")\n"
                 << shot.Art(x, y,
                             std::min(shot.width - 1, x + f->width * static_cast<int>(text.size())),
                             std::min(shot.height - 1, y + f->height));
      }
  }
  return testing::AssertionSuccess();
}

testing::AssertionResult TextShowsAnywhere(const e2e::Picture& shot, uint16_t font,
                                           std::string_view text, bool inverted) {
  const palmtop::Font* f = palmtop::FindFont(font);
  if (f == nullptr || shot.empty()) return testing::AssertionFailure() << "no font or picture";
  const int width = f->width * static_cast<int>(text.size());
  // One character is tried first, so that the whole text is compared only where it may stand.
  for (int y = 0; y + f->height <= shot.height; ++y)
    for (int x = 0; x + width <= shot.width; ++x)
      if (TextShows(shot, x, y, font, text.substr(0, 1), inverted) &&
          TextShows(shot, x, y, font, text, inverted))
        return testing::AssertionSuccess();
  return testing::AssertionFailure() << "\"" << text << "\" is nowhere on the screen";
}

std::string EditorShows(const e2e::Picture& shot, const icons::PalmtopImage& picture, int cursorX,
                        int cursorY) {
  if (shot.empty()) return "no picture";
  for (int j = 0; j < icons::PalmtopHeight; ++j)
    for (int i = 0; i < icons::PalmtopWidth; ++i) {
      const bool black = icons::PalmtopPixel(picture, i, j);
      // Offset 0 is the grid line, so the block is 1 to 4: pixel (2, 1) covers x 25 to 28 and y 24
      // to 27.
      for (int dy = 1; dy < Pitch; ++dy)
        for (int dx = 1; dx < Pitch; ++dx) {
          // The cursor's cell: a black pixel shows a white centre.
          const bool centre = dx >= 2 && dx <= 3 && dy >= 2 && dy <= 3;
          // On a white pixel the cursor changes nothing here; only its frame shows it.
          const bool expected = black && !(i == cursorX && j == cursorY && centre);
          if (shot.at(GridLeft + Pitch * i + dx, GridTop + Pitch * j + dy) != expected)
            return "block of pixel (" + std::to_string(i) + ", " + std::to_string(j) + ")";
        }
      if (shot.at(ActualLeft + i, ActualTop + j) != black)
        return "actual size, pixel (" + std::to_string(i) + ", " + std::to_string(j) + ")";
    }
  // The cursor's cell has solid lines all round; others only dots at corners.
  const int cx = GridLeft + Pitch * cursorX, cy = GridTop + Pitch * cursorY;
  // Pitch itself is included, so that all four sides are covered up to their corners.
  for (int d = 0; d <= Pitch; ++d)
    if (!shot.at(cx + d, cy) || !shot.at(cx + d, cy + Pitch) || !shot.at(cx, cy + d) ||
        !shot.at(cx + Pitch, cy + d))
      return "no cursor frame at pixel (" + std::to_string(cursorX) + ", " +
             std::to_string(cursorY) + ")";
  return "";
}

std::string GalleryCellShows(const e2e::Picture& shot, int cell,
                             const icons::PalmtopImage& picture) {
  if (shot.empty()) return "no picture";
  // Cells count from 0 along the rows: cell 12 is column 1, row 1, so its icon starts at (67, 62).
  const int x0 = CellLeft + CellWidth * (cell % Columns) + IconInsetX;
  const int y0 = CellTop + CellHeight * (cell / Columns) + IconInsetY;
  for (int j = 0; j < icons::PalmtopHeight; ++j)
    for (int i = 0; i < icons::PalmtopWidth; ++i)
      if (shot.at(x0 + i, y0 + j) != icons::PalmtopPixel(picture, i, j))
        return "cell " + std::to_string(cell) + ", pixel (" + std::to_string(i) + ", " +
               std::to_string(j) + ")";
  return "";
}

}  // namespace editortest
