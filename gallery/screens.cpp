#include "gallery/screens.h"

// Placeholders until the screens are written; the keys do nothing.
void ShowGalleryHelp() {}
void ShowGalleryAbout() {}
void ShowLocation() {}
