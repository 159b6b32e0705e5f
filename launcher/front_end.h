#pragma once
// The window front-end is a module of its own, loaded only when a window is
// to open, so that a headless run never loads the desktop's libraries. The
// module and the launcher are built together from one tree, but each has its
// own C++ runtime: what one allocates the other never frees.

#include <span>

#include "launcher/launcher.h"

namespace palmtop {

struct WindowModule {
  // Opens the display; false and a one-line reason (cut to the buffer) when
  // it cannot. Says nothing on standard error itself.
  bool (*open)(std::span<char> reason);
  // Shows the screen and feeds the keyboard until the program ends or the
  // window is closed; the launcher's exit status.
  int (*run)(Session& session, Program& program, const LaunchOptions& options);
};

// The module's one exported symbol: extern "C" const WindowModule* NAME().
constexpr const char* WindowModuleEntry = "palmtop_window_module";
constexpr const char* WindowModuleFile = "palmtop-window.so";

}  // namespace palmtop
