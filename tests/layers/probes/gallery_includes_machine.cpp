// Built only by the layer test: the gallery reaching past platform/ into the
// machine must not compile.
#include "palmtop/session.h"

int GalleryProbe() {
  return static_cast<int>(palmtop::SessionVersion);
}
