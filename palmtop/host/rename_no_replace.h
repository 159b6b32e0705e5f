#pragma once
// A rename that never replaces an existing name, on a Linux host.

#include <fcntl.h>
#include <stdio.h>

#include <string>

namespace palmtop {

// 0, or -1 with errno (EEXIST when `to` exists).
inline int RenameNoReplace(const std::string& from, const std::string& to) {
  return renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
}

// The same for names looked up from directory descriptors, as renameat.
inline int RenameNoReplace(int fromAt, const char* from, int toAt, const char* to) {
  return renameat2(fromAt, from, toAt, to, RENAME_NOREPLACE);
}

}  // namespace palmtop
