#pragma once
// The gallery's key loop and its start: one pass draws the top bar, the
// cursor and the labels, reads a key and acts on it.

// Moves TopIndex a row towards the cursor when it left the view, redrawing
// the grid; answers 1 when the view moved.
int KeepCursorInView();
// Acts on one key of the loop (after the menu, if any, was run).
void DispatchKey(int key);
// The drawing that opens each pass of the loop: the top bar with the status
// text and the clock, the cursor frame, the function-key labels.
void DrawLoopScreen();
void GalleryLoop();
int GalleryMain(int argc, char** argv);
