#pragma once
// Shared by the saver's end-to-end tests: drives C: and D: in a temporary
// folder with the saver as D:\BIN\ICNSAVER.EXE (the demo drive's IconSaver),
// pictures made by ImageMagick, and the one-bit picture and icon the saver
// is expected to make of them.

#include <filesystem>
#include <string>
#include <vector>

#include "editor/support/editor_drive.h"
#include "icons/palmtop_icon.h"
#include "saver/picture.h"
#include "support/e2e.h"

namespace savertest {

namespace fs = std::filesystem;
using editortest::GalleryCellShows;
using editortest::ReadIcon;
using editortest::TextShows;
using editortest::TextShowsAnywhere;

constexpr uint16_t Font8x8 = 0x0808, Font10x11 = 0x0A0B;

// The saver as D:\BIN\ICNSAVER.EXE, the demo drive's IconSaver.
class SaverDrives : public e2e::ProgramDrives {
 public:
  // `demo`: C: is a copy of the build's demo drive; otherwise C: holds
  // C:\BIN\MOSAK.CFG with IconPath=C:\ICONS, an empty C:\ICONS and an empty
  // C:\PICTURES.
  explicit SaverDrives(bool demo = false);

  // The saver, argument 0 its DOS path, with `args` after it.
  e2e::RunResult RunSaver(const std::string& keys, const std::vector<std::string>& args = {},
                          const std::vector<std::string>& options = {}) {
    return RunProgram(keys, args, options);
  }
};

// ImageMagick's convert with these arguments; true when it succeeded.
bool Convert(const std::vector<std::string>& args);

// The picture at `path` as the saver reads it, with the rule and threshold
// given; false when the saver refuses it.
bool LoadPicture(const fs::path& path, SaverPicture& picture, int16_t rule = RuleLook,
                 int16_t threshold = ThresholdDefault);
// The icon the saver cuts from `picture` with the frame at (x, y).
icons::PalmtopImage CutAt(SaverPicture& picture, int32_t x, int32_t y);
// The keys that move the frame from (0, 0) to (x, y): eight-pixel steps
// (End, PgDn), then single ones.
std::string MoveKeys(int32_t x, int32_t y);

}  // namespace savertest
