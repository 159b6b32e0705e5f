#include "platform/host/process.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace platform::host {

namespace {

std::string ReadArgumentZero() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return all.substr(0, all.find('\0'));
}

// The trace file open for one session and one name. It follows the session:
// a test that sets up another session, or names another file, gets its own.
struct TraceTarget {
  const palmtop::Session* session = nullptr;
  std::string name;
  int fd = -1;
};

// Whether the terminated text in `field` is `name`, which holds no NUL.
template <std::size_t N>
bool Reads(const std::array<char, N>& field, const std::string& name) {
  return name.size() < N && field[name.size()] == '\0' &&
         std::equal(name.begin(), name.end(), field.begin());
}

TraceTarget target;

// Asked at every call of the services: the target kept is first compared in
// place, with no copy of the name.
int TraceDescriptor(const palmtop::Session* s) {
  if (s == target.session && (s == nullptr || Reads(s->traceFile, target.name))) return target.fd;
  const std::string_view name =
      s == nullptr ? std::string_view()
                   : std::string_view(s->traceFile.data(),
                                      strnlen(s->traceFile.data(), s->traceFile.size()));
  if (target.fd >= 0) close(target.fd);
  target.session = s;
  target.name = name;
  target.fd = s == nullptr ? -1 : palmtop::OpenTraceFile(*s);
  return target.fd;
}

}  // namespace

const std::string& ProgramPath() {
  static const std::string path = ReadArgumentZero();
  return path;
}

const std::string& ProgramName() {
  static const std::string name = [] {
    const std::string& path = ProgramPath();
    std::size_t cut = path.find_last_of("\\/:");
    return cut == std::string::npos ? path : path.substr(cut + 1);
  }();
  return name;
}

palmtop::Session* CurrentSession() {
  palmtop::Session* s = palmtop::AttachSession();
  // Any process of the palmtop may have written anything since the last call.
  if (s != nullptr) palmtop::CheckSession(*s);
  return s;
}

bool Tracing() {
  return TraceDescriptor(CurrentSession()) >= 0;
}

bool Tracing(const palmtop::Session* session) {
  return TraceDescriptor(session) >= 0;
}

void Trace(const char* format, ...) {
  int fd = TraceDescriptor(CurrentSession());
  if (fd < 0) return;
  char line[1024];
  int n = std::snprintf(line, sizeof line, "%s ", ProgramName().c_str());
  if (n < 0) return;
  std::size_t used = static_cast<std::size_t>(n) < sizeof line ? static_cast<std::size_t>(n) : 0;
  va_list args;
  va_start(args, format);
  int m = std::vsnprintf(line + used, sizeof line - used, format, args);
  va_end(args);
  if (m < 0) return;
  used = std::min(used + static_cast<std::size_t>(m), sizeof line - 1);  // vsnprintf cut it there
  palmtop::WriteTraceLine(fd, std::string_view(line, used));
}

}  // namespace platform::host
