#include "cli/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <climits>
#include <string>
#include <system_error>
#include <utility>

#include "platform/dos_names.h"

namespace cli {

namespace fs = std::filesystem;

constexpr std::size_t DosBaseLength = platform::dos::NameBaseLength;
// The largest number "~N" that leaves room for one character of the name.
constexpr int DosNumberLimit = 999999;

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
  int release() { return std::exchange(fd_, -1); }
  // Closes now; false when the close reported an error (a late write error).
  bool Close() { return ::close(release()) == 0; }

 private:
  int fd_;
};

// Unique within the process; the pid makes it unique between processes.
std::atomic<unsigned> TempCounter{0};

// Room for the counter at the end of a temporary file's name.
constexpr std::size_t TempCounterDigits = 10;

// How many links a name may pass through before it counts as a loop, as the
// kernel counts them.
constexpr int LinkHopLimit = 40;

}  // namespace

bool IsStandardStream(const fs::path& path) {
  return path.native() == StandardStream;
}

ReadResult ReadInto(const fs::path& path, std::vector<uint8_t>& buffer, std::size_t limit) {
  const bool standard = IsStandardStream(path);
  const int raw = standard ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (raw < 0) return {0, errno};
  Descriptor owned(standard ? -1 : raw);
  std::size_t got = 0;
  for (;;) {
    std::size_t room = std::min(buffer.size(), limit);
    if (got == room) {
      if (room >= limit) break;
      buffer.resize(std::min(limit, std::max<std::size_t>(buffer.size() * 2, 4096)));
      room = std::min(buffer.size(), limit);
    }
    const ssize_t n = ::read(raw, buffer.data() + got, room - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return {0, errno};
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return {got, 0};
}

std::string_view ReadErrorMessage(int error, std::string_view notFound) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return notFound;
    case EISDIR:
      return "Is a directory";
    case EACCES:
    case EPERM:
      return "Permission denied";
    default:
      return "Could not read file";
  }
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

fs::path DirectoryOf(const fs::path& file) {
  return file.parent_path().empty() ? fs::path(".") : file.parent_path();
}

// Where a name leads once the links of its last part are followed.
struct Followed {
  fs::path path;
  // A link of the process file system (/dev/stdout, /dev/fd/N) names an open
  // file, not a place: it cannot be replaced, only written.
  bool descriptor = false;
  bool loop = false;
};

// Linux's PROC_SUPER_MAGIC, named here so that a host without linux/magic.h
// (a web page) builds this file too.
constexpr long ProcSuperMagic = 0x9fa0;

bool OnProcessFileSystem(const fs::path& directory) {
  struct statfs info {};
  return ::statfs(directory.c_str(), &info) == 0 && info.f_type == ProcSuperMagic;
}

Followed FollowLinks(fs::path path) {
  for (int hop = 0; hop < LinkHopLimit; ++hop) {
    struct stat link {};
    if (::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return {path};
    if (OnProcessFileSystem(DirectoryOf(path))) return {path, true};
    std::array<char, PATH_MAX> text{};
    const ssize_t n = ::readlink(path.c_str(), text.data(), text.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= text.size()) return {path, false, true};
    const fs::path next(std::string(text.data(), static_cast<std::size_t>(n)));
    path = next.is_absolute() ? next : path.parent_path() / next;
  }
  return {path, false, true};
}

// Writes into what `target` names as it is: a device, a FIFO, an open file.
WriteResult WriteStraight(const fs::path& target, std::span<const uint8_t> bytes) {
  Descriptor fd(::open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
  if (fd.get() < 0) return WriteResult::CannotCreate;
  struct stat opened {};
  // A regular file reached through a descriptor's name gets exactly the bytes.
  if (::fstat(fd.get(), &opened) == 0 && S_ISREG(opened.st_mode) && ::ftruncate(fd.get(), 0) != 0)
    return WriteResult::CannotWrite;
  const bool written = WriteAll(fd.get(), bytes);
  return fd.Close() && written ? WriteResult::Written : WriteResult::CannotWrite;
}

}  // namespace

PendingWrite::~PendingWrite() {
  Drop();
}

PendingWrite::PendingWrite(PendingWrite&& other) noexcept
    : result_(other.result_),
      step_(std::exchange(other.step_, Step::Done)),
      fd_(std::exchange(other.fd_, -1)),
      target_(std::move(other.target_)),
      temp_(std::move(other.temp_)) {}

PendingWrite& PendingWrite::operator=(PendingWrite&& other) noexcept {
  if (this != &other) {
    Drop();
    result_ = other.result_;
    step_ = std::exchange(other.step_, Step::Done);
    fd_ = std::exchange(other.fd_, -1);
    target_ = std::move(other.target_);
    temp_ = std::move(other.temp_);
  }
  return *this;
}

void PendingWrite::Drop() {
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  if (step_ == Step::Rename) ::unlink(temp_.c_str());
  step_ = Step::Done;
}

namespace {

// A new name: an unnamed temporary file, written now and linked under its
// name by FinishWrite, one change of the directory instead of two (create
// and rename), which is what a large batch into one directory waits on.
// False when the file system cannot make one; the caller then uses a named
// temporary file.
// Open for reading too, to take the bytes back when the name turns up.
bool BeginNew(const fs::path& target, std::span<const uint8_t> bytes, int& fd) {
  const int raw = ::open(DirectoryOf(target).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
  if (raw < 0) return false;
  if (!WriteAll(raw, bytes)) {
    ::close(raw);
    return false;
  }
  fd = raw;
  return true;
}

// Whether the kernel links an open unnamed file by its descriptor alone;
// older ones want the CAP_DAC_READ_SEARCH capability for that, and are asked
// through the file's name in /proc instead.
std::atomic<bool> LinkByDescriptor{true};

// Gives the unnamed file `fd` the name `target`; false with errno set.
bool LinkUnnamed(int fd, const fs::path& target) {
  if (LinkByDescriptor.load(std::memory_order_relaxed)) {
    if (::linkat(fd, "", AT_FDCWD, target.c_str(), AT_EMPTY_PATH) == 0) return true;
    if (errno != ENOENT && errno != EPERM && errno != EINVAL) return false;
    LinkByDescriptor.store(false, std::memory_order_relaxed);
  }
  std::array<char, 32> self{"/proc/self/fd/"};
  const std::size_t prefix = std::string_view(self.data()).size();
  std::to_chars(self.data() + prefix, self.data() + self.size() - 1, fd);
  return ::linkat(AT_FDCWD, self.data(), AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

// A hidden name (a leading ".", so that the palmtop never lists it) beside
// `target`, unused so far by this process; the pid sets it apart from other
// processes'.
fs::path TempName(const fs::path& target) {
  static const std::string pid = std::to_string(::getpid());
  std::string stem = "." + target.filename().string() + "." + pid + ".";
  // A name near the longest a directory holds leaves no room to add to it.
  if (stem.size() + TempCounterDigits > NAME_MAX) stem = ".~" + pid + ".";
  return target.parent_path() / (stem + std::to_string(TempCounter.fetch_add(1)));
}

}  // namespace

PendingWrite BeginWrite(const fs::path& target, std::span<const uint8_t> bytes, bool absent) {
  if (IsStandardStream(target))
    return PendingWrite(WriteAll(STDOUT_FILENO, bytes) ? WriteResult::Written
                                                       : WriteResult::CannotWrite);
  PendingWrite pending;
  if (absent && BeginNew(target, bytes, pending.fd_)) {
    pending.step_ = PendingWrite::Step::Link;
    pending.target_ = target;
    return pending;
  }

  const Followed followed = FollowLinks(target);
  if (followed.loop) return PendingWrite(WriteResult::CannotCreate);
  if (followed.descriptor) return PendingWrite(WriteStraight(target, bytes));
  pending.target_ = followed.path;
  mode_t mode = 0666;  // narrowed by the umask, as any new file
  struct stat existing {};
  const bool exists = ::stat(followed.path.c_str(), &existing) == 0;
  if (exists) {
    if (S_ISDIR(existing.st_mode)) return PendingWrite(WriteResult::CannotCreate);
    if (!S_ISREG(existing.st_mode)) return PendingWrite(WriteStraight(followed.path, bytes));
    if ((existing.st_mode & S_IWUSR) == 0) return PendingWrite(WriteResult::CannotCreate);
    mode = existing.st_mode & 07777;
  } else if (errno != ENOENT) {
    return PendingWrite(WriteResult::CannotCreate);
  }
  if (BeginNew(followed.path, bytes, pending.fd_)) {
    // An existing file keeps its permissions, whatever the umask says.
    if (exists) ::fchmod(pending.fd_, mode);
    pending.step_ = exists ? PendingWrite::Step::Replace : PendingWrite::Step::Link;
    return pending;
  }

  // Without unnamed files: a named temporary file, renamed over the target
  // when the write is finished.
  int raw = -1;
  for (int attempt = 0; attempt < 100 && raw < 0; ++attempt) {
    pending.temp_ = TempName(followed.path);
    raw = ::open(pending.temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (raw < 0 && errno != EEXIST) return PendingWrite(WriteResult::CannotCreate);
  }
  if (raw < 0) return PendingWrite(WriteResult::CannotCreate);
  pending.step_ = PendingWrite::Step::Rename;
  Descriptor fd(raw);
  if (exists) ::fchmod(fd.get(), mode);
  const bool written = WriteAll(fd.get(), bytes);
  if (!(fd.Close() && written)) {
    pending.Drop();
    pending.result_ = WriteResult::CannotWrite;
  }
  return pending;
}

WriteResult FinishWrite(PendingWrite& pending) {
  using Step = PendingWrite::Step;
  switch (std::exchange(pending.step_, Step::Done)) {
    case Step::Done:
      return pending.result_;
    case Step::Rename:
      if (::rename(pending.temp_.c_str(), pending.target_.c_str()) == 0)
        return WriteResult::Written;
      ::unlink(pending.temp_.c_str());
      return WriteResult::CannotCreate;
    case Step::Replace: {
      // The whole file gets a hidden name only now, and keeps it only until
      // the rename just after: a killed batch leaves at most one behind.
      Descriptor fd(std::exchange(pending.fd_, -1));
      for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path temp = TempName(pending.target_);
        if (!LinkUnnamed(fd.get(), temp)) {
          if (errno == EEXIST) continue;
          return WriteResult::CannotCreate;
        }
        if (::rename(temp.c_str(), pending.target_.c_str()) != 0) {
          ::unlink(temp.c_str());
          return WriteResult::CannotCreate;
        }
        return fd.Close() ? WriteResult::Written : WriteResult::CannotWrite;
      }
      return WriteResult::CannotCreate;
    }
    case Step::Link: {
      Descriptor fd(std::exchange(pending.fd_, -1));
      if (LinkUnnamed(fd.get(), pending.target_))
        return fd.Close() ? WriteResult::Written : WriteResult::CannotWrite;
      if (errno != EEXIST) return WriteResult::CannotCreate;
      // The name turned up since it was found absent: take the bytes back and
      // write as over any existing name.
      struct stat written {};
      if (::fstat(fd.get(), &written) != 0) return WriteResult::CannotWrite;
      std::vector<uint8_t> bytes(static_cast<std::size_t>(written.st_size));
      if (::pread(fd.get(), bytes.data(), bytes.size(), 0) != written.st_size)
        return WriteResult::CannotWrite;
      return WriteReplacing(pending.target_, bytes);
    }
  }
  return WriteResult::CannotWrite;
}

WriteResult WriteReplacing(const fs::path& target, std::span<const uint8_t> bytes, bool absent) {
  PendingWrite pending = BeginWrite(target, bytes, absent);
  return FinishWrite(pending);
}

std::string Capitals(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::string DosStem(std::string_view stem, int number) {
  std::string kept;
  for (const char c : stem)
    if (c != ' ' && platform::dos::IsNameCharacter(c))
      kept += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (number == 0)
    return !kept.empty() && kept.size() == stem.size() && kept.size() <= DosBaseLength ? kept : "";
  const std::string tail = "~" + std::to_string(number);
  if (tail.size() >= DosBaseLength) return "";
  if (kept.empty()) kept = "ICON";
  return kept.substr(0, DosBaseLength - tail.size()) + tail;
}

std::string OutputNames::Key(std::string_view name) const {
  return rule_ == NameRule::Exact ? std::string(name) : Capitals(name);
}

OutputNames::Listing& OutputNames::Listed(const fs::path& directory) {
  // One directory spelt two ways ("icons", "./icons/") is one place.
  auto [place, unseen] = places_.try_emplace(directory.string());
  if (unseen) {
    std::error_code ec;
    const fs::path canonical = fs::weakly_canonical(directory.empty() ? "." : directory, ec);
    place->second = ec ? directory.string() : canonical.string();
  }
  auto [entry, fresh] = listed_.try_emplace(place->second);
  Listing& names = entry->second;
  if (fresh) {
    std::error_code ec;
    const fs::path listing = directory.empty() ? fs::path(".") : directory;
    for (auto it = fs::directory_iterator(listing, ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
      const std::string spelt = it->path().filename().string();
      names.try_emplace(Key(spelt), Known{spelt, {}});
    }
  }
  return names;
}

OutputName OutputNames::Give(const fs::path& directory, Listing& names, const std::string& name,
                             const fs::path& input) {
  const auto [known, added] = names.try_emplace(Key(name), Known{name, input});
  OutputName out{directory / known->second.spelt, added, {}};
  if (!added) {
    if (known->second.givenFor.empty())
      known->second.givenFor = input;
    else
      out.takenBy = known->second.givenFor;
  }
  return out;
}

OutputName OutputNames::For(const fs::path& input, std::string_view extension) {
  const fs::path directory = directory_.empty() ? input.parent_path() : directory_;
  Listing& names = Listed(directory);
  const std::string stem = input.stem().string();
  if (rule_ != NameRule::DosNames)
    return Give(directory, names, stem + std::string(extension), input);
  // Each input its own palmtop name: the first not given out in this run.
  for (int number = 0; number <= DosNumberLimit; ++number) {
    const std::string base = DosStem(stem, number);
    if (base.empty()) continue;
    const std::string name = base + Capitals(extension);
    const auto known = names.find(Key(name));
    if (known == names.end() || known->second.givenFor.empty())
      return Give(directory, names, name, input);
  }
  // A million inputs of one stem: the last is refused as taken.
  return Give(directory, names, DosStem(stem, DosNumberLimit) + Capitals(extension), input);
}

OutputName OutputNames::Named(const fs::path& path, const fs::path& input) {
  const fs::path directory = path.parent_path();
  return Give(directory, Listed(directory), path.filename().string(), input);
}

}  // namespace cli
