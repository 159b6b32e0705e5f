// Built only by the layer test: what the gallery may include compiles, so
// that the failing probe fails for its include alone.
#include "kit/graphics/graphics.h"

int GalleryProbe() {
  return 0;
}
