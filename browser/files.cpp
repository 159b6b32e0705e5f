#include "browser/files.h"

#include <cctype>

#include "browser/frame.h"
#include "browser/screen/dialog.h"
#include "browser/screen/draw.h"
#include "browser/screen/menu.h"
#include "browser/screen/windows.h"
#include "browser/show.h"
#include "browser/state.h"
#include "platform/dos.h"

namespace looksee {

namespace {

// A directory entry of 34 leaves room in the 52-byte path buffers for a
// backslash and an 8.3 name. A file name is a whole path: its field shows 40
// characters and scrolls, and holds more than a path buffer, so that a name
// too long is refused as a whole rather than cut to fit.
constexpr int FileFieldColumns = 40;
constexpr int FileEntryLimit = DlgMaxWidth;
constexpr int DirEntryLimit = 34;

void ToCapitals(PathBuffer& path) {
  for (char& c : path) {
    if (c == '\0') break;
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
}

bool IsWindowsIconName(PathBuffer& entry) {
  std::string_view name = PathText(entry);
  if (name.size() <= 4) return false;
  ToCapitals(entry);
  return PathText(entry).ends_with(".ICO");
}

// The directory of the browse under way. A Start that finds nothing keeps
// the browse as it was, in its own directory, even when CurrentDir has moved.
PathBuffer BrowseDir{};

// The next browse file: the browse's directory, a backslash and the name
// found; false when it does not fit the path buffer.
bool ArmBrowseFile(const PathBuffer& directory) {
  PathBuffer next{};
  if (!SetPath(next, PathText(directory)) || !AppendPath(next, "\\") ||
      !AppendPath(next, std::string_view(BrowseFind.name.data()))) {
    return false;
  }
  BrowseFile = next;
  return true;
}

// The dialog put back the bar of the mode it was opened in; once the mode
// has changed, F8's label and the Convert item follow the new one.
void FollowMode(int16_t before) {
  if (PalmtopMode != before) ShowKeyBar(KeyText(MainKeys));
}

}  // namespace

void OpenIconFile(const PathBuffer& file) {
  PathBuffer entry = file;
  bool windowsIcon = IsWindowsIconName(entry);
  const int16_t before = PalmtopMode;
  PalmtopMode = windowsIcon ? 0 : 1;
  if (!windowsIcon) {
    LoadPalmtopIcon(entry);
  } else {
    PalmtopImage image{};
    if (ConvertWindowsIcon(image, PathText(entry)) == 0) ShowIcon(image, entry);
  }
  FollowMode(before);
}

void SelectPath(int wantDirectory) {
  bool directory = wantDirectory != 0;
  if (ScrWindowOpen(AppSlot, 1, 10, 30, 620, 170, directory ? "Browse directory" : "Open file") !=
      0)
    return;
  ShowKeyBar(DialogKeys);
  DlgAddField(1, DlgTextField, 1, 20, 60, directory ? DirEntryLimit : FileFieldColumns,
              directory ? "Enter directory name:" : "Enter file name:");
  if (!directory) DlgSetLimit(1, FileEntryLimit);
  if (directory) {
    DlgAddField(2, DlgCheckBox, 0, 120, 90, PalmtopMode == 0 ? 1 : 0,
                "View Windows icons (.ICO files)");
  } else {
    ScrWriteText(60, 90, "Palmtop icons = .ICN suffix, Windows icons = .ICO");
  }
  // A directory too long for the field starts it empty rather than cut.
  PathBuffer start = CurrentDir;
  if (!directory && !PathEmpty(start)) AppendPath(start, "\\");
  std::size_t limit = static_cast<std::size_t>(directory ? DirEntryLimit : FileEntryLimit);
  if (PathText(start).size() <= limit) DlgSetText(1, PathText(start));
  int accepted = DlgRun(directory ? 2 : 1, 200, 120, 350, 120);
  int windows = directory ? DlgChecked(2) : 0;
  ShowKeyBar(KeyText(MainKeys));
  ScrWindowClose(AppSlot);

  if (accepted == 0 || DlgText(1).empty()) return;
  PathBuffer entry{};
  if (!SetPath(entry, DlgText(1))) {
    NoticeBox("ERROR", DlgText(1), "File name too long");
    return;
  }
  int kind = PathKind(PathText(entry));
  if (kind < 0) return;
  if (kind == 0) {
    if (directory) {
      NoticeBox("ERROR", PathText(entry), "Not a directory");
      return;
    }
    OpenIconFile(entry);
    return;
  }
  if (!directory) {
    NoticeBox("ERROR", PathText(entry), "Not a file");
    return;
  }
  std::string_view chosen = WithoutTrailingSeparator(PathText(entry));
  SetPath(CurrentDir, chosen);
  const int16_t before = PalmtopMode;
  PalmtopMode = windows != 0 ? 0 : 1;
  FollowMode(before);  // also when Start then finds nothing and draws no bar
  DrawTitleLine();
  StartBrowse();
}

int PathKind(std::string_view path) {
  uint16_t attributes = 0;
  if (platform::dos::GetAttributes(path, attributes) != platform::dos::ErrorNone) {
    NoticeBox("ERROR", path, "No such file or directory");
    return -1;
  }
  return (attributes & platform::dos::AttrDirectory) != 0 ? 1 : 0;
}

void StartBrowse() {
  PathBuffer pattern = CurrentDir;
  bool fits = AppendPath(pattern, "\\*.ic") && AppendPath(pattern, PalmtopMode == 1 ? "n" : "o");
  platform::dos::FindRecord found;
  if (!fits || platform::dos::FindFirst(PathText(pattern), 0, found) != platform::dos::ErrorNone) {
    NoticeBox("ERROR", PathText(CurrentDir),
              PalmtopMode == 1 ? "No .ICN files in directory" : "No .ICO files in directory");
    return;
  }
  platform::dos::FindRecord previous = BrowseFind;
  BrowseFind = found;
  if (!ArmBrowseFile(CurrentDir)) {
    BrowseFind = previous;
    NoticeBox("ERROR", PathText(CurrentDir), "Directory name too long");
    return;
  }
  BrowseDir = CurrentDir;
  NextBrowse();
}

void NextBrowse() {
  int shown = -1;
  if (PalmtopMode == 0) {
    PalmtopImage image{};
    shown = ConvertWindowsIcon(image, PathText(BrowseFile));
    if (shown == 0) ShowIcon(image, BrowseFile);
  } else {
    shown = LoadPalmtopIcon(BrowseFile);
  }
  // A refused file has had its notice; the browse steps past it as past a
  // shown one, or it could never reach the files after it.
  if (platform::dos::FindNext(BrowseFind) != platform::dos::ErrorNone ||
      !ArmBrowseFile(BrowseDir)) {
    EndBrowse();
    return;
  }
  if (shown != 0) ScrSetRule(RuleCell);  // ShowIcon did not run to leave it
  ScrSelectFont(Font8x8);
  ScrWriteText(5, 170, "F5 for next");
  ShowKeyBar(KeyText(BrowseKeys));
  MenuSetGrey(BrowseMenu, NextItem, 0);
  MenuSetGrey(BrowseMenu, EndItem, 0);
}

void EndBrowse() {
  ScrSelectFont(Font8x8);
  ScrSetRule(RuleCell);
  ScrWriteText(5, 170, "           ");
  ShowKeyBar(KeyText(MainKeys));
  ClearPath(BrowseFile);
  MenuSetGrey(BrowseMenu, NextItem, 1);
  MenuSetGrey(BrowseMenu, EndItem, 1);
}

}  // namespace looksee
