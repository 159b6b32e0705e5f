#pragma once
// The directory scan: the icon list from the IconPath directories, within
// the MAXCONS limit.

// Rebuilds IconList from IconPath; returns only when it found an icon,
// otherwise ends the program.
void ScanIcons();
// ScanIcons, then the cursor clamped into the list; the loop then brings
// the view to it.
void RescanIcons();
