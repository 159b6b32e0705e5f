/*
 * Hands the command line to ThumbnailerMain and returns its exit status.
 */
#include "desktop/thumbnailer.h"

int main(int argc, char** argv) {
  return desktop::ThumbnailerMain(argc, argv);
}
