// The graphics service's loader: run in a session, it makes the service
// resident when it is not and removes it when it is (so the gallery's two
// runs, at start and at end, leave the palmtop as they found it).
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "palmtop/session.h"

int main() {
  palmtop::Session* s = palmtop::AttachSession();
  if (s == nullptr) {
    std::fprintf(stderr, "cgagraph: not running in a palmtop session\n");
    return 1;
  }
  s->resident = !s->resident;
  if (s->traceFile[0] != '\0') {
    int fd = open(s->traceFile.data(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0) {
      const char* line = s->resident ? "CGAGRAPH resident\n" : "CGAGRAPH removed\n";
      ssize_t ignored = write(fd, line, std::strlen(line));
      (void)ignored;
      close(fd);
    }
  }
  return 0;
}
