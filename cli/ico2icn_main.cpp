/*
 * Hands the command line to Ico2IcnMain and exits with its status.
 */
#include "cli/ico2icn.h"

int main(int argc, char** argv) {
  return cli::Ico2IcnMain(argc, argv);
}
