// palmtop: runs a program on a fresh virtual palmtop.
#include "palmtop/launcher.h"

int main(int argc, char** argv) {
  return palmtop::LauncherMain(argc, argv);
}
