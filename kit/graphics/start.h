#pragma once
// Kit start-up and shutdown (the graphics service, loaded through the program
// that CGAGRAPH names when it does not answer), palmtop model detection and
// the fatal exit.

#include <cstdint>
#include <string_view>

#include "kit/graphics/memory.h"

// 0 until KitStart; then 95, 100, 200, or 0 when not recognised.
extern uint16_t PalmtopModel;
// 1 once KitStart ran the loader; KitStop then runs it again.
extern uint16_t KitLoadedService;

// The whole graphics layer back at its program-start state: the shadow and
// the bracket, the text hooks, the model, the loader mark and the memory
// hook. For a program started again in the same process, and for tests.
void ResetGraphicsState();

// 95, 100, 200 or 0, from the palmtop identification call.
uint16_t DetectPalmtopModel();
// With `full` set: loads the service if needed and enters graphics mode;
// answers 0 when graphics mode was not entered. Always detects the model and
// sets the default drawing state (colour 1, rule 0, solid lines, Font10x11,
// position 0, 0).
int KitStart(int full);
// With `full` set returns to text mode; runs the loader again when KitStart
// ran it.
void KitStop(int full);

// Text mode, "Fatal error: <text>\n" on the error stream, exit with `status`.
[[noreturn]] void AbortWithMessage(std::string_view text, int status);
