#include "gallery/launch.h"

#include <span>
#include <string>
#include <vector>

#include "gallery/state.h"
#include "kit/config/config.h"
#include "kit/graphics/graphics.h"
#include "kit/graphics/start.h"
#include "platform/bios.h"
#include "platform/dos.h"
#include "platform/heap.h"
#include "platform/registers.h"

namespace {

constexpr const char* Section = "Settings";
constexpr const char* DefaultEditor = "d:\\bin\\icn200lx.exe";
constexpr uint16_t HideTextCursor = 0xDC07;

// The screen-save block: a plain heap block, so that a heap too small for
// it makes the key do nothing instead of ending the program.
class ScreenSave {
 public:
  ScreenSave() : block_(static_cast<uint8_t*>(platform::HeapAlloc(ScreenSaveBytes))) {}
  ~ScreenSave() { platform::HeapFree(block_); }
  ScreenSave(const ScreenSave&) = delete;
  ScreenSave& operator=(const ScreenSave&) = delete;
  bool ok() const { return block_ != nullptr; }
  std::span<uint8_t> bytes() { return {block_, ScreenSaveBytes}; }

 private:
  uint8_t* block_;
};

// The exact name of an ordinary file: a directory (which DOS's existence
// test also accepts) cannot be run.
bool IsProgramFile(const char* path) {
  if (path == nullptr || *path == '\0' || !platform::dos::Exists(path)) return false;
  uint16_t attributes = 0;
  return platform::dos::GetAttributes(path, attributes) == platform::dos::ErrorNone &&
         (attributes & platform::dos::AttrDirectory) == 0;
}

// After the child: graphics mode again, whatever mode, settings or text
// cursor the child left. A child that removed the graphics service gets it
// loaded again the way start-up does; without it the gallery cannot go on.
void TakeScreenBack(std::span<const uint8_t> saved) {
  if (GrEnterGraphics() == 0 && KitStart(1) == 0)
    AbortWithMessage("Init failed - CGAGRAPH not loaded ?", 1);
  platform::Registers r;
  GrCall(platform::VideoInterrupt, HideTextCursor, 0, 0, 0, &r);
  GrPutImage(0, 0, RuleReplace, saved);
  GrRestoreState(GrState);
}

// Saves the screen, runs `program` with `args` (argument 0 is the program's
// path as configured) and waits, then puts the screen back. Nothing runs
// through a shell; the child's status is not looked at, so a program that
// could not start counts as started: its screen was saved and put back.
bool Launch(const char* program, const std::vector<std::string>& arguments) {
  ScreenSave save;
  if (!save.ok()) return false;
  if (!IsProgramFile(program)) return false;
  std::vector<std::string> args{program};
  args.insert(args.end(), arguments.begin(), arguments.end());
  GrGetImage(0, 0, ScreenWidth - 1, ScreenHeight - 1, save.bytes());
  platform::dos::Exec(program, args);
  TakeScreenBack(save.bytes());
  return true;
}

}  // namespace

std::vector<std::string> SplitAtBlanks(std::string_view text) {
  std::vector<std::string> pieces;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    const std::size_t start = i;
    while (i < text.size() && text[i] != ' ' && text[i] != '\t') ++i;
    if (i > start) pieces.emplace_back(text.substr(start, i - start));
  }
  return pieces;
}

bool RunEditor(int newIcon) {
  if (newIcon == 0 && (CursorIndex < 0 || CursorIndex >= IconCount)) return false;
  const char* editor = ConfigString(Section, "IconEdit", DefaultEditor);
  // The icon's path is one argument even when it holds blanks (a quoted
  // IconPath), which a DOS command line would have split.
  std::vector<std::string> args;
  if (newIcon == 0) args.emplace_back(IconList[static_cast<std::size_t>(CursorIndex)]);
  return Launch(editor, args);
}

bool RunBrowser() {
  const char* browser = ConfigString(Section, "IconBrowse", nullptr);
  const char* browsePath = ConfigString(Section, "BrowsePath", nullptr);
  return Launch(browser,
                browsePath != nullptr ? SplitAtBlanks(browsePath) : std::vector<std::string>{});
}

bool RunSaver() {
  return Launch(ConfigString(Section, "IconSaver", nullptr), {});
}
