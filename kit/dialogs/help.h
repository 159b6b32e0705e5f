#pragma once
// A help screen of our own programs: a window of text lines that waits for
// any key, which it consumes, and then closes, restoring what lay beneath.

#include <cstdint>
#include <span>

// The lines left-aligned in Font10x11, the widest centred on the screen,
// from the window's top at row 14 to `bottom`; "Press Any Key" on the
// function-key bar while it shows.
void ShowHelpLines(const char* title, std::span<const char* const> lines, int16_t bottom);
