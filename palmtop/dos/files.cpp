// Opening host files for DOS, and the temporary files of whole-file writes.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>

#include "palmtop/dos.h"

namespace palmtop::dos {
namespace {

void CloseQuietly(int fd) {
  const int saved = errno;
  close(fd);
  errno = saved;
}

bool Lock(int fd) {
  int result;
  do {
    result = flock(fd, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  return result == 0;
}

// Whether `hostPath` still names the file open as `fd`.
bool StillNamed(int fd, const std::string& hostPath) {
  struct stat opened {};
  struct stat named {};
  return fstat(fd, &opened) == 0 && lstat(hostPath.c_str(), &named) == 0 &&
         opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// A leftover under `hostPath` of a writer that has ended, taken over and
// emptied; -1 when it is another writer's, or not a writable regular file.
int TakeOver(const std::string& hostPath) {
  const int fd = OpenRegular(hostPath, O_WRONLY | O_NOFOLLOW);
  if (fd < 0) return -1;
  struct stat info {};
  // Only under the lock is the name sure to stay on this file: a writer moves
  // its file into place before it lets the lock go.
  if (fstat(fd, &info) != 0 || (info.st_mode & S_IWUSR) == 0 || !Lock(fd) ||
      !StillNamed(fd, hostPath) || ftruncate(fd, 0) != 0) {
    CloseQuietly(fd);
    return -1;
  }
  return fd;
}

}  // namespace

int OpenRegular(const std::string& hostPath, int flags) {
  int fd;
  do {
    fd = open(hostPath.c_str(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return -1;
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    CloseQuietly(fd);
    errno = EINVAL;
    return -1;
  }
  const int status = fcntl(fd, F_GETFL);
  if (status < 0 || fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
    CloseQuietly(fd);
    return -1;
  }
  return fd;
}

std::string WrittenPath(const std::string& hostPath) {
  struct stat info {};
  if (lstat(hostPath.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return hostPath;
  std::array<char, PATH_MAX> resolved{};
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
      // Another writer may take it over before it is locked, and may even put
      // it in place and let it go: then the name is no longer on this file.
      if (Lock(fd) && StillNamed(fd, path)) return {fd, path};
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
