// Started by the exec tests. Writes to the file named by DOS_CHILD_OUT its
// arguments, argument 0 first, each followed by a NUL byte, then the value of
// DOS_CHILD_VALUE and whether descriptor DOS_CHILD_FD is open ("open" or
// "closed"); exits with the status DOS_CHILD_STATUS names (0 without it).

#include <fcntl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  if (const char* out = std::getenv("DOS_CHILD_OUT")) {
    if (std::FILE* file = std::fopen(out, "wb")) {
      for (int i = 0; i < argc; ++i) std::fwrite(argv[i], 1, std::strlen(argv[i]) + 1, file);
      const char* value = std::getenv("DOS_CHILD_VALUE");
      std::fprintf(file, "%s%c", value == nullptr ? "(none)" : value, '\0');
      const char* fd = std::getenv("DOS_CHILD_FD");
      const bool open = fd != nullptr && fcntl(std::atoi(fd), F_GETFD) != -1;
      std::fprintf(file, "%s%c", open ? "open" : "closed", '\0');
      std::fclose(file);
    }
  }
  const char* status = std::getenv("DOS_CHILD_STATUS");
  return status == nullptr ? 0 : std::atoi(status);
}
