// Opening host files for DOS, and the temporary files of whole-file writes.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <string>

#include "palmtop/dos.h"

namespace palmtop::dos {
namespace {

void CloseQuietly(int fd) {
  const int saved = errno;
  close(fd);
  errno = saved;
}

LockCall lockCall = flock;

// Set once a lock has been seen not to work, and then never tried again: such
// a file system (some network ones) would otherwise fail every save.
bool locksFail = false;

bool Lock(int fd) {
  int result;
  do {
    result = lockCall(fd, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  return result == 0;
}

// Whether a lock refused on a file just made says that locks do not work
// here, rather than that another writer took the file over at once: a file
// that no one else can reach, made beside it, is locked as a test.
bool LocksWork(const std::string& hostDirectory) {
  if (errno != EWOULDBLOCK) return false;
  const Anchored anchored = Anchor(hostDirectory);
  const int probe = openat(anchored.at, anchored.path, O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (probe < 0) return true;
  const bool works = Lock(probe);
  CloseQuietly(probe);
  return works;
}

void ReportLocksFail(const std::string& hostDirectory) {
  if (locksFail) return;
  locksFail = true;
  std::fprintf(stderr, "DOS: files cannot be locked in %s; temporary files are not locked\n",
               hostDirectory.c_str());
}

// Whether `hostPath` still names the file open as `fd`.
bool StillNamed(int fd, const std::string& hostPath) {
  struct stat opened {};
  struct stat named {};
  const Anchored anchored = Anchor(hostPath);
  return fstat(fd, &opened) == 0 &&
         fstatat(anchored.at, anchored.path, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
         opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// Only what a writer of this user leaves can be such a leftover: a file of
// one link that the user owns and may write. Anything else under that name
// (a hard link to a file elsewhere, another user's file) would be handed over.
bool OwnLeftover(const struct stat& info) {
  return S_ISREG(info.st_mode) && info.st_nlink == 1 && info.st_uid == geteuid() &&
         (info.st_mode & S_IWUSR) != 0;
}

// A leftover under `hostPath` of a writer that has ended, taken over and
// emptied; -1 when it is another writer's, or not this user's own leftover.
int TakeOver(const std::string& hostPath) {
  // Without locks a writer at work cannot be told from one that ended.
  if (locksFail) return -1;
  const int fd = OpenRegular(hostPath, O_WRONLY | O_NOFOLLOW);
  if (fd < 0) return -1;
  struct stat info {};
  // Only under the lock is the name sure to stay on this file: a writer moves
  // its file into place before it lets the lock go.
  if (fstat(fd, &info) != 0 || !OwnLeftover(info) || !Lock(fd) || !StillNamed(fd, hostPath) ||
      ftruncate(fd, 0) != 0) {
    CloseQuietly(fd);
    return -1;
  }
  return fd;
}

}  // namespace

bool Blocking(int fd, int flags) {
  // The status flags are the ones asked for, so they need not be read first.
  constexpr int StatusFlags = O_APPEND | O_ASYNC | O_DIRECT | O_NOATIME;
  return fcntl(fd, F_SETFL, flags & StatusFlags) == 0;
}

void SetLockCallForTesting(LockCall call) {
  lockCall = call != nullptr ? call : flock;
  locksFail = false;
}

int OpenRegular(const std::string& hostPath, int flags, Waiting waiting, struct stat* found) {
  const Anchored anchored = Anchor(hostPath);
  int fd;
  do {
    fd = openat(anchored.at, anchored.path, flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return -1;
  struct stat own {};
  struct stat& info = found != nullptr ? *found : own;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
      (waiting == Waiting::Restored && !Blocking(fd, flags))) {
    CloseQuietly(fd);
    errno = EINVAL;
    return -1;
  }
  return fd;
}

std::string WrittenPath(const std::string& hostPath) {
  struct stat info {};
  const Anchored anchored = Anchor(hostPath);
  if (fstatat(anchored.at, anchored.path, &info, AT_SYMLINK_NOFOLLOW) != 0 ||
      !S_ISLNK(info.st_mode))
    return hostPath;
  // The file the link leads to from the folder held, named by the path the
  // system knows it by.
  const int target = openat(anchored.at, anchored.path, O_PATH | O_CLOEXEC);
  if (target < 0) return hostPath;
  std::array<char, PATH_MAX> resolved{};
  const std::string self = "/proc/self/fd/" + std::to_string(target);
  const ssize_t length = readlink(self.c_str(), resolved.data(), resolved.size() - 1);
  CloseQuietly(target);
  if (length > 0 && resolved[0] == '/')
    return std::string(resolved.data(), static_cast<std::size_t>(length));
  // Without /proc (the web page's file system) the path is followed by name.
  if (realpath(hostPath.c_str(), resolved.data()) == nullptr) return hostPath;
  return resolved.data();
}

Temporary CreateTemporary(const std::string& hostDirectory, std::string_view stem) {
  constexpr std::string_view Extension = ".$$$";
  if (stem.empty() || stem.size() + 3 > 8 || !IsValidName(std::string(stem) + "000.$$$")) return {};
  std::string path = hostDirectory;
  if (path.empty() || path.back() != '/') path += '/';
  path += stem;
  const std::size_t number = path.size();
  for (int k = 0; k < TemporaryNames; ++k) {
    std::array<char, 4> digits{};
    std::snprintf(digits.data(), digits.size(), "%03d", k);
    path.resize(number);
    path.append(digits.data()).append(Extension);
    int fd = OpenRegular(path, O_WRONLY | O_CREAT | O_EXCL);
    if (fd >= 0) {
      if (locksFail) return {fd, path};
      // Another writer may take it over before it is locked, and may even put
      // it in place and let it go: then the name is no longer on this file.
      if (Lock(fd)) {
        if (StillNamed(fd, path)) return {fd, path};
      } else if (!LocksWork(hostDirectory)) {
        // No one could have taken it over: the file is this writer's own.
        ReportLocksFail(hostDirectory);
        if (StillNamed(fd, path)) return {fd, path};
      }
      CloseQuietly(fd);
      continue;
    }
    // Any refusal but the name being taken is the directory's.
    if (errno != EEXIST) return {};
    fd = TakeOver(path);
    if (fd >= 0) return {fd, path};
  }
  return {};
}

}  // namespace palmtop::dos
