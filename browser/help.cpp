#include "browser/help.h"

namespace looksee {

void ShowHelp() {}
void ShowAbout() {}

}  // namespace looksee
