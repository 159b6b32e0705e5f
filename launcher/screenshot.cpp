#include "launcher/screenshot.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "launcher/launcher.h"
#include "launcher/png_module.h"

namespace palmtop {

namespace {

bool EndsWith(const std::string& s, const char* suffix) {
  std::size_t n = std::strlen(suffix);
  return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

bool WritePbm(std::FILE* f, const Framebuffer& picture) {
  std::fprintf(f, "P4\n%d %d\n", ScreenWidth, ScreenHeight);
  return std::fwrite(picture.data(), 1, picture.size(), f) == picture.size();
}

const PngModule* png = nullptr;

// Loads the PNG writer beside the launcher; kept loaded for the next shot.
const PngModule* LoadPngWriter(std::string& why) {
  if (png != nullptr) return png;
  const std::string file = FindLayout(LauncherDirectory()).pngModule;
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

// What a screenshot replaces: the file a symbolic link names, so that the
// link stays; its mode and owner to keep.
struct Replaced {
  std::string target;
  bool existed = false;
  mode_t mode = 0;
  uid_t owner = 0;
  gid_t group = 0;
};

// Nothing, and why, when the name is no regular file or none can be made
// there: a FIFO or a device would block the run or take a picture half.
std::optional<Replaced> FileToReplace(const std::string& path, std::string& why) {
  Replaced r;
  r.target = path;
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return r;
    why = std::strerror(errno);
    return {};
  }
  if (!S_ISREG(st.st_mode)) {
    why = "it is not a regular file";
    return {};
  }
  std::array<char, PATH_MAX> real{};
  if (realpath(path.c_str(), real.data()) != nullptr) r.target = real.data();
  r.existed = true;
  r.mode = st.st_mode & 07777;
  r.owner = st.st_uid;
  r.group = st.st_gid;
  return r;
}

// A new file beside `target`, removed again unless it was renamed.
struct Temporary {
  explicit Temporary(const std::string& target) {
    const std::size_t slash = target.rfind('/');
    const std::string directory = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    static unsigned serial = 0;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
      name = directory + "." + base + "." + std::to_string(getpid()) + "." +
             std::to_string(serial++) + ".tmp";
      fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) name.clear();
  }
  ~Temporary() {
    if (fd >= 0) close(fd);
    if (!name.empty()) unlink(name.c_str());
  }
  Temporary(const Temporary&) = delete;
  Temporary& operator=(const Temporary&) = delete;

  std::string name;
  int fd = -1;
};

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
  // Before anything is made, so that a writer that is not there leaves no
  // empty file behind.
  const PngModule* writer = isPng ? LoadPngWriter(why) : nullptr;
  std::optional<Replaced> replaced;
  if (writer != nullptr || !isPng) replaced = FileToReplace(path, why);
  if (!replaced) {
    error = "cannot write screenshot " + path + ": " + why;
    return false;
  }
  Temporary temporary(replaced->target);
  if (temporary.fd < 0) {
    error = "cannot write screenshot " + path + ": " + std::strerror(errno);
    return false;
  }
  if (replaced->existed) {
    // As writing the file in place would: its mode, its owner where allowed.
    fchmod(temporary.fd, replaced->mode);
    if (fchown(temporary.fd, replaced->owner, replaced->group) != 0) errno = 0;
  }
  std::FILE* f = fdopen(temporary.fd, "wb");
  if (f == nullptr) {
    error = "cannot write screenshot " + path + ": " + std::strerror(errno);
    return false;
  }
  temporary.fd = -1;  // the stream closes it
  std::array<char, 256> reason{};
  errno = 0;
  bool ok = isPng ? writer->write(f, picture, reason) : WritePbm(f, picture);
  ok = std::fflush(f) == 0 && ok;
  const int writeError = errno;
  ok = std::fclose(f) == 0 && ok;
  if (!ok) {
    error =
        "cannot write screenshot " + path + ": " +
        (reason[0] != '\0' ? reason.data() : std::strerror(writeError != 0 ? writeError : errno));
    return false;
  }
  if (std::rename(temporary.name.c_str(), replaced->target.c_str()) != 0) {
    error = "cannot write screenshot " + path + ": " + std::strerror(errno);
    return false;
  }
  temporary.name.clear();
  return true;
}

}  // namespace palmtop
