/*
 * Passes the arguments to SaverMain and returns its answer as exit code.
 */
#include "saver/saver.h"

int main(int argc, char** argv) {
  return SaverMain(argc, argv);
}
