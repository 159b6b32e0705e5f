// LOOKSEE, the palmtop's icon browser and converter.

#include "browser/commands.h"

int main(int argc, char** argv) {
  looksee::BrowserMain(argc, argv);
}
