/*
 * Runs host programs with their output captured, and reads and writes the files and screenshots
 * that tests compare. RunPalmtop only puts the launcher in front and hands over to Run.
 * Screenshots in either format become a Picture with one byte for each pixel, so a PBM and a PNG
 * can be compared directly. A program that cannot start or a picture that cannot be read shows in
 * the result, as status -1 or an empty Picture, while TempDir throws when it cannot make its
 * folder.
 */
#include "support/e2e.h"

#include <fcntl.h>
#include <png.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace e2e {

namespace fs = std::filesystem;

TempDir::TempDir() {
  std::random_device rd;
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path p = fs::temp_directory_path() /
                 ("mosak-test-" + std::to_string(getpid()) + "-" + std::to_string(rd()));
    std::error_code ec;
    // create_directory returns false for a folder that already exists, so a name in use leads to
    // another try and is never shared.
    if (fs::create_directory(p, ec)) {
      path_ = p;
      return;
    }
  }
  throw std::runtime_error("cannot make a temporary directory");
}

TempDir::~TempDir() {
  // The calls below report through this code, as an exception must not leave a destructor.
  std::error_code ec;
  // Read-only fixtures must not stop the clean-up.
  for (auto it = fs::recursive_directory_iterator(path_, ec);
       it != fs::recursive_directory_iterator(); it.increment(ec)) {
    // The iterator gives a folder before it opens it, so the rights added here are in place when
    // the walk goes down into it.
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  fs::remove_all(path_, ec);
}

std::string Bin(const std::string& name) {
  return std::string(MOSAK_BIN) + "/" + name;
}
fs::path SourceDir() {
  return MOSAK_SOURCE;
}
fs::path BuildDir() {
  return MOSAK_BUILD;
}

RunResult Run(const std::vector<std::string>& argv) {
  RunResult result;
  int out[2], err[2];
  // Close-on-exec keeps the child from inheriting these four descriptors. The copies made as 1 and
  // 2 do not carry the flag and stay open in it.
  if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return result;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  // argv[0] must be a path, since posix_spawn does not search PATH. The pointers in args stay
  // valid because argv outlives the call.
  int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent has to give up its write ends, or the reads below would never reach the end of the
  // output.
  close(out[1]);
  close(err[1]);
  if (rc != 0) {
    close(out[0]);
    close(err[0]);
    result.err = "cannot start " + argv[0];
    return result;
  }
  // Both pipes are drained together. Reading one to its end first could hang, with the child
  // blocked on the other pipe once that is full.
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  int open = 2;
  char buf[4096];
  while (open > 0) {
    if (poll(fds, 2, -1) < 0) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n <= 0) {
        close(fds[i].fd);
        // poll skips negative descriptors, so the finished pipe drops out while the other goes on.
        fds[i].fd = -1;
        --open;
      } else {
        (i == 0 ? result.out : result.err).append(buf, static_cast<std::size_t>(n));
      }
    }
  }
  int status = 0;
  // A signal can interrupt the wait before the child has ended, so it is repeated.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // Death by a signal is reported as shells do it: signal 9 gives 137.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

RunResult RunPalmtop(const std::vector<std::string>& arguments) {
  std::vector<std::string> argv{Bin("palmtop")};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return Run(argv);
}

void CopyTree(const fs::path& from, const fs::path& to) {
  fs::create_directories(to);
  fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

void AddTreeFiles(const fs::path& root, const fs::path& base, TreeFiles& files) {
  // Appends to what `files` already holds and then sorts the whole list, since directory order is
  // unspecified. Several roots can thus be gathered into one sorted list.
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (entry.is_regular_file())
      files.emplace_back(entry.path().lexically_relative(base).string(), ReadFile(entry.path()));
  std::sort(files.begin(), files.end());
}

TreeFiles FilesUnder(const fs::path& root) {
  TreeFiles files;
  AddTreeFiles(root, root, files);
  return files;
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadFile(const fs::path& path) {
  // A file that cannot be opened gives an empty string, which ReadPbm then turns into an empty
  // Picture.
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// The rectangle must lie within the picture, as at() does not check its coordinates.
int Picture::CountInk(int x1, int y1, int x2, int y2) const {
  int n = 0;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) n += at(x, y) ? 1 : 0;
  return n;
}

std::string Picture::Art(int x1, int y1, int x2, int y2) const {
  std::string s;
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) s += at(x, y) ? '#' : '.';
    s += '\n';
  }
  return s;
}

namespace {

Picture ReadPbm(const std::string& bytes) {
  Picture p;
  std::istringstream in(bytes);
  std::string magic;
  in >> magic >> p.width >> p.height;
  // Exactly one byte separates the height from the pixels. Skipping white space instead could
  // swallow pixel bytes that look like it.
  in.get();
  if (magic != "P4" || p.width <= 0 || p.height <= 0) return {};
  // Rows are padded to whole bytes, so 100 pixels take 13, and the leftmost pixel is the highest
  // bit. Data shorter than all the rows gives an empty Picture.
  int stride = (p.width + 7) / 8;
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (static_cast<int>(data.size()) < stride * p.height) return {};
  p.ink.resize(static_cast<std::size_t>(p.width * p.height));
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      p.ink[static_cast<std::size_t>(y * p.width + x)] =
          (static_cast<uint8_t>(data[static_cast<std::size_t>(y * stride + x / 8)]) >>
           (7 - x % 8)) &
          1;
  return p;
}

Picture ReadPng(const fs::path& path) {
  Picture p;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  // libpng converts whatever the file holds to one grey byte per pixel, so `grey` has as many
  // entries as `ink`.
  image.format = PNG_FORMAT_GRAY;
  std::vector<uint8_t> grey(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, grey.data(), 0, nullptr)) return {};
  p.width = static_cast<int>(image.width);
  p.height = static_cast<int>(image.height);
  p.ink.resize(grey.size());
  // Dark becomes 1, matching PBM, where a set bit is black.
  for (std::size_t i = 0; i < grey.size(); ++i) p.ink[i] = grey[i] < 128 ? 1 : 0;
  return p;
}

}  // namespace

Picture ReadPicture(const fs::path& path) {
  if (path.extension() == ".png") return ReadPng(path);
  return ReadPbm(ReadFile(path));
}

// Goes row by row and stops at the first difference. Sizes are not compared, so both pictures must
// cover the rectangle.
std::string FirstDifference(const Picture& a, const Picture& b, int x1, int y1, int x2, int y2) {
  if (a.empty() || b.empty()) return "a picture is missing";
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x)
      if (a.at(x, y) != b.at(x, y))
        return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") differs";
  return "";
}

}  // namespace e2e
