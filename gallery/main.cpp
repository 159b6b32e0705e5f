/*
 * Passes the command line to GalleryMain and returns its exit status.
 */
#include "gallery/gallery.h"

int main(int argc, char** argv) {
  return GalleryMain(argc, argv);
}
