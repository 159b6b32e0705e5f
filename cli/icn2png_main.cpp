/*
 * Hands the command line to Icn2PngMain and exits with its status.
 */
#include "cli/icn2png.h"

int main(int argc, char** argv) {
  return cli::Icn2PngMain(argc, argv);
}
