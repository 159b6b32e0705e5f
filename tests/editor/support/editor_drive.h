#pragma once
// Shared by the editor's end-to-end tests: drives C: and D: in a temporary
// folder with the editor as D:\BIN\ICN200LX.EXE (the gallery's default
// editor), runs under the headless launcher, and checks of what the screen
// shows: texts in the service's fonts, the enlarged picture, icons in the
// gallery's grid.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "icons/palmtop_icon.h"
#include "support/e2e.h"
#include "support/program_drives.h"

namespace editortest {

namespace fs = std::filesystem;

// The editor as D:\BIN\ICN200LX.EXE, the gallery's default editor.
class Drives : public e2e::ProgramDrives {
 public:
  // `demo`: C: is a copy of the build's demo drive when it is there (else a
  // small drive like it); otherwise C: holds only C:\BIN\MOSAK.EXE, a
  // MOSAK.CFG with IconPath=C:\ICONS and an empty C:\ICONS.
  explicit Drives(bool demo = false);

  // The editor alone, as the gallery starts it: argument 0 is its DOS path.
  e2e::RunResult RunEditor(const std::string& keys, const std::vector<std::string>& args = {}) {
    return RunProgram(keys, args);
  }
};

icons::PalmtopImage RandomPicture(unsigned seed);
std::string Bytes(const icons::PalmtopImage& picture);
// The icon file's picture; false when it is not a valid icon.
bool ReadIcon(const fs::path& path, icons::PalmtopImage& picture);

// True when `text` in `font`, its first cell's top left at (x, y), shows
// exactly: glyph pixels ink, the rest of each cell background (swapped when
// `inverted`).
testing::AssertionResult TextShows(const e2e::Picture& shot, int x, int y, uint16_t font,
                                   std::string_view text, bool inverted = false);
// The same anywhere on the screen.
testing::AssertionResult TextShowsAnywhere(const e2e::Picture& shot, uint16_t font,
                                           std::string_view text, bool inverted = false);

// "" when the editor's screen shows `picture` enlarged (each pixel's block),
// the cursor's cell at (cursorX, cursorY), and the picture at actual size;
// else the first difference.
std::string EditorShows(const e2e::Picture& shot, const icons::PalmtopImage& picture, int cursorX,
                        int cursorY);
// "" when cell `cell` of the gallery's grid shows `picture`.
std::string GalleryCellShows(const e2e::Picture& shot, int cell,
                             const icons::PalmtopImage& picture);

}  // namespace editortest
