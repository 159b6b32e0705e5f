/*
 * Hands the arguments to the editor and returns its status.
 */
#include "editor/editor.h"

int main(int argc, char** argv) {
  return EditorMain(argc, argv);
}
