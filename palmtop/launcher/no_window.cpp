/*
 * Without PALMTOP_WINDOW, reports that no window is available and runs every program headless.
 */
#include "palmtop/launcher.h"

#ifndef PALMTOP_WINDOW
namespace palmtop {

bool WindowAvailable() {
  return false;
}
int RunWindow(Session& session, Program& program, const LaunchOptions& options) {
  return RunHeadless(session, program, options);
}

}  // namespace palmtop
#endif
