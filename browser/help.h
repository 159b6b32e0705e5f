#pragma once
// The help window and the about box: fixed screens in window slot 1, shown
// until a key is pressed (the key is not used).

namespace looksee {

void ShowHelp();
void ShowAbout();

}  // namespace looksee
