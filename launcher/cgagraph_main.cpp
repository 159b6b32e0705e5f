// The graphics service's loader: run in a session, it makes the service
// resident when it is not and removes it when it is (so the gallery's two
// runs, at start and at end, leave the palmtop as they found it).
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "palmtop/session.h"
#include "palmtop/version.h"

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("cgagraph %s\n", palmtop::ProjectVersion);
    return 0;
  }
  palmtop::Session* s = palmtop::AttachSession();
  if (s == nullptr) {
    std::fprintf(stderr, "cgagraph: not running in a palmtop session\n");
    return 1;
  }
  s->resident = !s->resident;
  const int trace = palmtop::OpenTraceFile(*s);
  palmtop::WriteTraceLine(trace, s->resident ? "CGAGRAPH resident" : "CGAGRAPH removed");
  if (trace >= 0) close(trace);
  return 0;
}
