#pragma once
// The Convert command: saves the Windows icon on view as a palmtop icon file.

namespace looksee {

void ConvertIcon();

}  // namespace looksee
