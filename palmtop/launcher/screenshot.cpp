/*
 * Writes a framebuffer to disk as PNG or PBM, picked by the path's suffix. The path is checked
 * first, then for a PNG the writer module is loaded, and only then is the file opened. PBM output
 * needs no module. Each failure returns false with one message naming the path.
 */
#include "palmtop/screenshot.h"

#include <dlfcn.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "palmtop/launcher.h"
#include "palmtop/launcher/png_module.h"

namespace palmtop {

namespace {

// The length test comes first because size() - n is unsigned and would wrap for a short path. Case
// counts: "a.PNG" does not match ".png".
bool EndsWith(const std::string& s, const char* suffix) {
  std::size_t n = std::strlen(suffix);
  return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// P4 packs pixels as the framebuffer does, leftmost in the top bit and 1 for black, so all 80 *
// 200 = 16000 bytes go out unchanged.
bool WritePbm(std::FILE* f, const Framebuffer& picture) {
  std::fprintf(f, "P4\n%d %d\n", ScreenWidth, ScreenHeight);
  return std::fwrite(picture.data(), 1, picture.size(), f) == picture.size();
}

// Stays null after a failed load, so the next PNG tries again.
const PngModule* png = nullptr;

// Loads the PNG writer beside the launcher; kept loaded for the next shot.
const PngModule* LoadPngWriter(std::string& why) {
  if (png != nullptr) return png;
  const std::string file = FindLayout(LauncherDirectory()).pngModule;
  // RTLD_NOW makes unresolved symbols fail here, with a dlerror() text, instead of at a later
  // call.
  void* module = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    why = "the PNG writer cannot be loaded (" + std::string(dlerror()) + ")";
    return nullptr;
  }
  using Entry = const PngModule* (*)();
  auto entry = reinterpret_cast<Entry>(dlsym(module, PngModuleEntry));
  if (entry == nullptr || entry() == nullptr) {
    dlclose(module);
    why = file + " is not the PNG writer";
    return nullptr;
  }
  png = entry();
  return png;
}

}  // namespace

bool IsScreenshotName(const std::string& path) {
  return EndsWith(path, ".png") || EndsWith(path, ".pbm");
}

bool WriteScreenshot(const std::string& path, const Framebuffer& picture, std::string& error) {
  if (!IsScreenshotName(path)) {
    error = "screenshot must end in .png or .pbm: " + path;
    return false;
  }
  const bool isPng = EndsWith(path, ".png");
  std::string why;
  // Before the file is opened, so that a writer that is not there leaves no
  // empty file behind.
  const PngModule* writer = isPng ? LoadPngWriter(why) : nullptr;
  if (isPng && writer == nullptr) {
    error = "cannot write screenshot " + path + ": " + why;
    return false;
  }
  File f(std::fopen(path.c_str(), "wb"));
  if (!f) {
    error = "cannot write screenshot " + path + ": " + std::strerror(errno);
    return false;
  }
  std::array<char, 256> reason{};
  const bool ok = isPng ? writer->write(f.get(), picture, reason) : WritePbm(f.get(), picture);
  // Flushing brings out errors on data still buffered, such as a full disk, before success is
  // reported.
  if (!ok || std::fflush(f.get()) != 0) {
    error = "cannot write screenshot " + path + ": " +
            (reason[0] != '\0' ? reason.data() : std::strerror(errno));
    return false;
  }
  return true;
}

}  // namespace palmtop
