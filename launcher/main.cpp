// palmtop: runs a program on a fresh virtual palmtop.
#include "launcher/launcher.h"

int main(int argc, char** argv) {
  return palmtop::LauncherMain(argc, argv);
}

#if defined(__has_feature)
#if __has_feature(address_sanitizer) && !defined(__SANITIZE_ADDRESS__)
#define __SANITIZE_ADDRESS__ 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
// The desktop's libraries, loaded with the window, keep a few allocations
// until exit (the session bus connection, a window title property); they are
// theirs, not ours.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\n"
         "leak:libX11.so\n";
}
#endif
