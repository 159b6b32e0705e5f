// Any bytes handed to every reader of icon files and pictures: the palmtop's
// reader of the 766-byte Windows icon under every option, Windows icon and
// cursor files of any number of DIB and PNG images, PNG, BMP and PBM
// pictures, and the placing of what the host tools take. An answer, no
// crash, no read outside the buffer, and the promises of icon_inputs.h.

#include <cstdio>
#include <cstdlib>

#include "fuzz/icon_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view broken = fuzzcheck::ExerciseIconReaders({data, size});
  if (!broken.empty()) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(broken.size()), broken.data());
    std::abort();
  }
  return 0;
}
