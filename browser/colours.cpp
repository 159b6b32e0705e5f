#include "browser/colours.h"

namespace looksee {

void ColourOptions(std::string_view restoreKeys) {
  (void)restoreKeys;
}

}  // namespace looksee
