#include "gallery/commands.h"

// Placeholders until the dialogs and menus exist: nothing happens.
void GalleryDelete() {}
int GalleryMenu() {
  return -1;
}
