#include "cli/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <string>
#include <system_error>

namespace cli {

namespace fs = std::filesystem;

namespace {

// Closes the descriptor on every path out.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  // Closes now; false when the close reported an error (a late write error).
  bool Close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

// Unique within the process; the pid makes it unique between processes.
std::atomic<unsigned> TempCounter{0};

}  // namespace

std::optional<std::size_t> ReadPrefix(const fs::path& path, std::span<uint8_t> buffer) {
  Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return std::nullopt;
  std::size_t got = 0;
  while (got < buffer.size()) {
    const ssize_t n = ::read(fd.get(), buffer.data() + got, buffer.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    got += static_cast<std::size_t>(n);
    if (n == 0 || got < buffer.size()) break;  // a short read of a file is its end
  }
  return got;
}

namespace {

// Writes all of `bytes`; false on an error or a full disk.
bool WriteAll(int fd, std::span<const uint8_t> bytes) {
  std::size_t put = 0;
  while (put < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + put, bytes.size() - put);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    put += static_cast<std::size_t>(n);
  }
  return true;
}

// A new name: an unnamed temporary file, written and then linked under its
// name in one step, so that readers never see a part of it; one change of
// the directory instead of two (create and rename), which is what a large
// batch into one directory waits on. Answers nullopt when the file system
// cannot do it (or the name was taken meanwhile), and the caller falls back
// to a named temporary file.
std::optional<WriteResult> WriteNew(const fs::path& target, std::span<const uint8_t> bytes) {
  const fs::path directory = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  const int raw = ::open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (raw < 0) return std::nullopt;
  Descriptor fd(raw);
  if (!WriteAll(fd.get(), bytes)) return WriteResult::CannotWrite;
  const std::string self = "/proc/self/fd/" + std::to_string(fd.get());
  if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) != 0)
    return std::nullopt;
  return fd.Close() ? WriteResult::Written : WriteResult::CannotWrite;
}

}  // namespace

WriteResult WriteReplacing(const fs::path& target, std::span<const uint8_t> bytes, bool absent) {
  if (absent)
    if (const std::optional<WriteResult> result = WriteNew(target, bytes)) return *result;
  mode_t mode = 0666;  // narrowed by the umask, as any new file
  struct stat existing {};
  const bool exists = ::stat(target.c_str(), &existing) == 0;
  if (exists) {
    if (!S_ISREG(existing.st_mode) || (existing.st_mode & S_IWUSR) == 0)
      return WriteResult::CannotCreate;
    mode = existing.st_mode & 07777;
  } else if (const std::optional<WriteResult> result = WriteNew(target, bytes)) {
    return *result;
  }

  // A named temporary file, hidden (a leading "."), so that the palmtop never
  // lists it, renamed over the target.
  const fs::path directory = target.parent_path();
  static const std::string pid = std::to_string(::getpid());
  const std::string stem = "." + target.filename().string() + "." + pid + ".";
  fs::path temp;
  int raw = -1;
  for (int attempt = 0; attempt < 100 && raw < 0; ++attempt) {
    temp = directory / (stem + std::to_string(TempCounter.fetch_add(1)));
    raw = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (raw < 0 && errno != EEXIST) return WriteResult::CannotCreate;
  }
  if (raw < 0) return WriteResult::CannotCreate;
  Descriptor fd(raw);
  // An existing file keeps its permissions, whatever the umask says.
  if (exists) ::fchmod(fd.get(), mode);
  const bool written = WriteAll(fd.get(), bytes);
  if (!(fd.Close() && written)) {
    ::unlink(temp.c_str());
    return WriteResult::CannotWrite;
  }
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    ::unlink(temp.c_str());
    return WriteResult::CannotCreate;
  }
  return WriteResult::Written;
}

bool IsDosName(std::string_view name) {
  constexpr std::string_view forbidden = "*?/\\:\"<>|+=;,[]";
  if (name.empty() || name == "." || name == "..") return false;
  const std::size_t dot = name.find('.');
  const std::string_view base = name.substr(0, dot);
  if (base.empty() || base.size() > 8) return false;
  if (dot != std::string_view::npos) {
    const std::string_view extension = name.substr(dot + 1);
    if (extension.size() > 3 || extension.find('.') != std::string_view::npos) return false;
  }
  for (const char c : name) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
    if (forbidden.find(c) != std::string_view::npos) return false;
  }
  return true;
}

std::string Capitals(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

fs::path OutputNames::For(const fs::path& input, std::string_view extension, bool* absent) {
  fs::path directory = directory_.empty() ? input.parent_path() : directory_;
  const std::string name = input.stem().string() + std::string(extension);
  const std::string key = directory.string();
  auto [entry, fresh] = listed_.try_emplace(key);
  auto& names = entry->second;
  if (fresh) {
    std::error_code ec;
    const fs::path listing = directory.empty() ? fs::path(".") : directory;
    for (auto it = fs::directory_iterator(listing, ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
      const std::string spelt = it->path().filename().string();
      names.try_emplace(Capitals(spelt), spelt);
    }
  }
  const auto [known, added] = names.try_emplace(Capitals(name), name);
  if (absent != nullptr) *absent = added;
  return directory / known->second;
}

}  // namespace cli
