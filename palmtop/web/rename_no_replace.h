#pragma once
// A rename that never replaces an existing name, in a web page: one program
// runs at a time, so a look before the rename is enough.

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>

namespace palmtop {

// 0, or -1 with errno (EEXIST when `to` exists).
inline int RenameNoReplace(const std::string& from, const std::string& to) {
  struct stat info {};
  if (lstat(to.c_str(), &info) == 0) {
    errno = EEXIST;
    return -1;
  }
  return rename(from.c_str(), to.c_str());
}

// The same for names looked up from directory descriptors, as renameat.
inline int RenameNoReplace(int fromAt, const char* from, int toAt, const char* to) {
  struct stat info {};
  if (fstatat(toAt, to, &info, AT_SYMLINK_NOFOLLOW) == 0) {
    errno = EEXIST;
    return -1;
  }
  return renameat(fromAt, from, toAt, to);
}

}  // namespace palmtop
