#pragma once
// The directory scan: the icon list from the IconPath directories, within
// the MAXCONS limit.

#include <cstdint>

// MAXCONS as the scan's limit: the whole number, so that 65736 is 256 and
// not 200; a larger one is IconSlots, one below 1 lists nothing.
int16_t ConfiguredIconLimit();

// Rebuilds IconList from IconPath; returns only when it found an icon,
// otherwise ends the program.
void ScanIcons();
// ScanIcons, then the cursor clamped into the list; the loop then brings
// the view to it.
void RescanIcons();
