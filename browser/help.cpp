/*
 * Puts up two fixed text screens from constant tables of positions and strings. Each one opens its
 * window, writes its table row by row, waits for one key and closes the window again, so nothing
 * is kept between calls. A window that cannot be opened ends the call before any drawing or key
 * reading.
 */
#include "browser/help.h"

#include <array>
#include <string_view>

#include "browser/screen/draw.h"
#include "browser/screen/windows.h"

namespace looksee {

namespace {

// One row of the help text. Both columns of the screen share a string, so the spaces inside it
// keep the right column aligned.
struct Line {
  int16_t y;
  std::string_view text;
};

// clang-format off
constexpr std::array<Line, 14> HelpLines{{
    {40,  "Select file (F2) - Select an indiv-  Next browse (F5) - Display the next"},
    {49,  "idual icon file for viewing by ent-  icon file in the sequence."},
    {58,  "ering its name. ICN files = Palmtop"},
    {67,  "icons, ICO files = Windows icons.    End browse (F6) - Stop browsing."},
    {85,  "Select dir (F3) - Select a type of   Convert icon (F8) - Create a Palm-"},
    {94,  "icon and a directory to browse       top icon from the currently dis-"},
    {103, "through.  LOOKSEE will display all   played Windows icon using the"},
    {112, "the icon files of that type in that  current colours settings."},
    {121, "directory, one at a time.  The dir-"},
    {130, "ectory entered becomes the default   Colours (F9) - Select the colours"},
    {139, "directory.                           that are to be displayed black when"},
    {148, "                                     converting Windows icons to Palmtop"},
    {157, "Start browse (F4) - Browse (again)     icons (including the background)."},
    {166, "through the default directory.       The colours can also be reversed."},
}};
// clang-format on

struct AboutLine {
  // Carries its own font and x, unlike a help row, because the about box mixes sizes and indents.
  uint16_t font;
  int16_t x;
  int16_t y;
  std::string_view text;
};

constexpr std::array<AboutLine, 7> AboutLines{{
    {Font16x12, 200, 40, "L O O K S E E"},
    {Font10x11, 190, 60, "100LX/200LX Icon browser"},
    {Font8x8, 220, 75, "Version 2.0  Feb 1995"},
    {Font10x11, 230, 100, "The MOSAK project"},
    {Font10x11, 220, 115, "C++20 edition, 2026"},
    {Font8x8, 200, 130, "Written for the palmtop"},
    {Font8x8, 200, 155, "Press any key to continue .."},
}};

}  // namespace

void ShowHelp() {
  if (ScrWindowOpen(AppSlot, 2, 10, 0, 630, 193, "Looksee Help") != 0) return;
  ScrSelectFont(Font10x11);
  ScrWriteText(30, 20, "The important menu options and function keys of LOOKSEE:");
  ScrSelectFont(Font8x8);
  // Rows carry their own y because the spacing is uneven: 9 between neighbours, but 67 to 85
  // leaves a blank row.
  for (const Line& line : HelpLines) ScrWriteText(30, line.y, line.text);
  // Holds the window on screen; without the wait it would close as soon as it was drawn.
  ScrGetKey();
  ScrWindowClose(AppSlot);
}

void ShowAbout() {
  if (ScrWindowOpen(AppSlot, 2, 130, 20, 480, 180, "") != 0) return;
  for (const AboutLine& line : AboutLines) {
    ScrSelectFont(line.font);
    ScrWriteText(line.x, line.y, line.text);
  }
  ScrGetKey();
  ScrWindowClose(AppSlot);
}

}  // namespace looksee
