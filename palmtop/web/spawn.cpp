// Starting programs in a web page. A program's file on a drive is a stub
// naming one of the module's programs; the page starts a new instance of the
// module for it and suspends the caller until it ends (palmtop_exec).

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <string>
#include <string_view>

#include "palmtop/dos.h"
#include "program_file.h"

extern "C" int palmtop_exec(const char* program, const char* arguments, uint32_t length);

namespace palmtop::dos {

int RunProgram(const std::string& hostPath, std::span<const std::string> args) {
  const int fd = open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  std::array<char, ProgramFileLimit> head{};
  const ssize_t got = read(fd, head.data(), head.size());
  close(fd);
  if (got <= 0) return -1;
  const std::string name =
      ProgramOfFile(std::string_view(head.data(), static_cast<std::size_t>(got)));
  if (name.empty()) return -1;
  // The arguments, each ended by a 0 byte; argument 0 as the caller gave it.
  std::string packed;
  if (args.empty()) {
    packed = hostPath;
    packed += '\0';
  }
  for (const std::string& arg : args) {
    packed += arg;
    packed += '\0';
  }
  return palmtop_exec(name.c_str(), packed.data(), static_cast<uint32_t>(packed.size()));
}

}  // namespace palmtop::dos
