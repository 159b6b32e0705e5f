#include "browser/convert.h"

namespace looksee {

void ConvertIcon() {}

}  // namespace looksee
