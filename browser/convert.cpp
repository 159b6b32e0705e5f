#include "browser/convert.h"

#include <cctype>
#include <string>

#include "browser/frame.h"
#include "browser/screen/dialog.h"
#include "browser/screen/windows.h"
#include "browser/show.h"
#include "browser/state.h"
#include "icons/check.h"
#include "platform/dos.h"

namespace looksee {

namespace {

// The target is a whole path: the field shows 40 characters and scrolls, and
// holds more than a path buffer, so that a name too long is refused as a
// whole rather than cut to fit.
constexpr int NameFieldColumns = 40;
constexpr int NameEntryLimit = DlgMaxWidth;

// The target's directory as a prefix for a name in it: everything up to and
// including its last separator or drive colon; empty for a bare name.
std::string_view DirectoryPrefix(std::string_view path) {
  const std::size_t end = path.find_last_of("\\/:");
  return end == std::string_view::npos ? std::string_view{} : path.substr(0, end + 1);
}

// DOS refuses to create over a read-only file or a directory, and nothing
// is created in a directory that is missing or read-only; all of this is
// known before anything is written.
bool CanCreate(std::string_view target) {
  uint16_t attributes = 0;
  if (platform::dos::GetAttributes(target, attributes) == platform::dos::ErrorNone &&
      (attributes & (platform::dos::AttrReadOnly | platform::dos::AttrDirectory)) != 0)
    return false;
  std::string_view directory = DirectoryPrefix(target);
  if (!directory.empty() && directory.back() != ':') directory.remove_suffix(1);
  if (directory.empty() || directory.back() == ':') return true;  // a drive's root
  if (platform::dos::GetAttributes(directory, attributes) != platform::dos::ErrorNone) return false;
  return (attributes & platform::dos::AttrDirectory) != 0 &&
         (attributes & platform::dos::AttrReadOnly) == 0;
}

enum class WriteResult { Written, NotCreated, NotWritten };

// Writes the file under a temporary name beside the file the target names
// and moves it over that file only when all its bytes are written, so that a
// failed or short write leaves an old file of that name as it was and no
// partial file.
WriteResult WriteIconFile(std::string_view target, const PalmtopImage& file) {
  if (!CanCreate(target)) return WriteResult::NotCreated;
  const platform::dos::Handle handle = platform::dos::CreateTemporary(target, "LOOKS");
  if (handle == platform::dos::InvalidHandle) return WriteResult::NotCreated;
  if (platform::dos::Write(handle, file) != static_cast<int32_t>(file.size())) {
    platform::dos::DiscardTemporary(handle);
    return WriteResult::NotWritten;
  }
  if (platform::dos::CommitTemporary(handle, target) != platform::dos::ErrorNone)
    return WriteResult::NotCreated;
  return WriteResult::Written;
}

}  // namespace

void ConvertIcon() {
  if (ScrWindowOpen(AppSlot, 1, 10, 30, 620, 140, "New Palmtop icon") != 0) return;
  ShowKeyBar(DialogKeys);
  DlgAddField(1, DlgTextField, 1, 20, 60, NameFieldColumns, "Enter file name:");
  DlgSetLimit(1, NameEntryLimit);
  // The proposal: the icon's own path in capitals, its last letter "N".
  for (char& c : CurrentIcon) {
    if (c == '\0') break;
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  PathBuffer proposal = CurrentIcon;
  const std::size_t length = PathText(proposal).size();
  if (length > 0) proposal[length - 1] = 'N';
  DlgSetText(1, PathText(proposal));
  const int accepted = DlgRun(1, 200, 90, 350, 90);
  ShowKeyBar(KeyText(MainKeys));
  ScrWindowClose(AppSlot);

  if (accepted == 0 || DlgText(1).empty()) return;
  PathBuffer name{};
  if (!SetPath(name, DlgText(1))) {
    NoticeBox("ERROR", DlgText(1), "File name too long");
    return;
  }

  PalmtopImage image{};
  if (ConvertWindowsIcon(image, PathText(CurrentIcon)) != 0) return;  // notice shown

  switch (WriteIconFile(PathText(name), icons::WritePalmtopIcon(image))) {
    case WriteResult::NotCreated:
      NoticeBox("ERROR", PathText(name), icons::MessageCannotCreate);
      break;
    case WriteResult::NotWritten:
      NoticeBox("ERROR", PathText(name), icons::MessageCannotWrite);
      break;
    case WriteResult::Written:
      NoticeBox("", "New Palmtop icon file created:", PathText(name));
      break;
  }
}

}  // namespace looksee
