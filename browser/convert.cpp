#include "browser/convert.h"

#include <cctype>

#include "browser/commands.h"
#include "browser/screen/dialog.h"
#include "browser/screen/windows.h"
#include "browser/state.h"

namespace looksee {

namespace {

constexpr int NameEntryLimit = 40;

}  // namespace

void ConvertIcon() {
  if (ScrWindowOpen(AppSlot, 1, 10, 30, 620, 140, "New Palmtop icon") != 0) return;
  ShowKeyBar(DialogKeys);
  DlgAddField(1, DlgTextField, 1, 20, 60, NameEntryLimit, "Enter file name:");
  // The proposal: the icon's own path in capitals, its last letter "N".
  for (char& c : CurrentIcon) {
    if (c == '\0') break;
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  PathBuffer proposal = CurrentIcon;
  std::size_t length = PathText(proposal).size();
  if (length > 0) proposal[length - 1] = 'N';
  DlgSetText(1, PathText(proposal));
  int accepted = DlgRun(1, 200, 90, 350, 90);
  ShowKeyBar(KeyText(MainKeys));
  ScrWindowClose(AppSlot);

  PathBuffer name{};
  if (accepted == 0 || !SetPath(name, DlgText(1)) || PathEmpty(name)) return;
  // TODO(icons): convert CurrentIcon again and write the 200 bytes to `name`.
}

}  // namespace looksee
