// A small program for the launcher's end-to-end tests: it enters graphics,
// writes every key it reads on the screen and on standard output, and ends
// on "q" (status from --status, 0 by default).
//
//   keyecho [--std] [--poll] [--status N] [--alloc N] [--loader]
//           [--child PROGRAM ARGS...]
//
// --std reads with AH = 00h instead of 10h; --poll waits through the port
// and the check (AH = 01h/11h) as a polling menu does; --child runs PROGRAM
// with ARGS when F2 is read, --loader runs the program CGAGRAPH names, then
// it goes on; "c" ends it by a segfault, "s" spins without end, "a" asks the
// heap for N bytes, "m" prints whether its launcher has SDL and libpng loaded.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "platform/dos.h"
#include "platform/graphics.h"
#include "platform/heap.h"
#include "platform/keyboard.h"
#include "platform/registers.h"

namespace {

void Gfx(uint16_t ax, uint16_t cx = 0, uint16_t dx = 0, const void* block = nullptr,
         std::size_t size = 0) {
  platform::Registers r;
  r.ax = ax;
  r.cx = cx;
  r.dx = dx;
  platform::Interrupt(platform::GraphicsInterrupt, r, {block, size});
}

void Write(int line, const std::string& text) {
  Gfx(0x0A08);  // rule 8
  Gfx(0x0901);
  Gfx(0x0F00, 8, static_cast<uint16_t>(2 + 11 * (line % 17)), text.c_str(), text.size() + 1);
}

}  // namespace

int main(int argc, char** argv) {
  bool standard = false, poll = false, loader = false;
  int status = 0;
  std::size_t alloc = 0;
  std::vector<std::string> child;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--std")
      standard = true;
    else if (a == "--poll")
      poll = true;
    else if (a == "--status" && i + 1 < argc)
      status = std::atoi(argv[++i]);
    else if (a == "--alloc" && i + 1 < argc)
      alloc = static_cast<std::size_t>(std::atol(argv[++i]));
    else if (a == "--loader")
      loader = true;
    else if (a == "--child") {
      for (++i; i < argc; ++i) child.emplace_back(argv[i]);
    }
  }
  Gfx(0x0006);
  std::string title = std::string("KEYECHO ") + argv[0];
  Write(0, title);
  std::printf("START %s\n", argv[0]);
  for (int i = 1; i < argc; ++i) std::printf("ARG %s\n", argv[i]);
  const char* cgagraph = platform::dos::GetEnv("CGAGRAPH");
  std::printf("ENV CGAGRAPH=%s\n", cgagraph == nullptr ? "" : cgagraph);
  std::fflush(stdout);
  int line = 1;
  for (;;) {
    uint16_t key = 0;
    if (poll) {
      uint8_t port = platform::PortRead(platform::KeyboardDataPort);
      if (port == 0x7A || port == 0x38 || port == 0x01) {
        std::printf("PORT %02X\n", port);
        std::fflush(stdout);
        while (platform::PortRead(platform::KeyboardDataPort) == port) {
        }
      }
      uint16_t flags = platform::KeyCheckStub(standard ? 0x0100 : 0x1100);
      if (flags & platform::ZeroFlag) continue;
    }
    platform::Registers r;
    r.ax = standard ? 0x0000 : 0x1000;
    key = platform::Interrupt(platform::KeyboardInterrupt, r);
    char text[32];
    std::snprintf(text, sizeof text, "KEY %04X", key);
    Write(line++, text);
    std::printf("%s\n", text);
    std::fflush(stdout);
    if ((key & 0xFF) == 'q') return status;
    if ((key & 0xFF) == 'c') std::raise(SIGSEGV);
    if ((key & 0xFF) == 's') {
      volatile unsigned long n = 0;
      for (;;) n = n + 1UL;
    }
    if ((key & 0xFF) == 'm') {
      std::ifstream maps("/proc/" + std::to_string(getppid()) + "/maps");
      const std::string mapped((std::istreambuf_iterator<char>(maps)),
                               std::istreambuf_iterator<char>());
      const std::pair<const char*, const char*> libraries[] = {{"SDL", "/libSDL2"},
                                                               {"PNG", "/libpng"}};
      for (const auto& [name, file] : libraries)
        std::printf("LAUNCHER %s %s\n", name,
                    mapped.find(file) != std::string::npos ? "loaded" : "none");
      std::fflush(stdout);
    }
    if ((key & 0xFF) == 'a') {
      void* block = platform::HeapAlloc(alloc);
      std::printf("ALLOC %s\n", block == nullptr ? "none" : "ok");
      std::fflush(stdout);
      platform::HeapFree(block);
    }
    if (key == 0x3C00 && loader && cgagraph != nullptr) {
      std::vector<std::string> run{cgagraph};
      std::printf("LOADER %d\n", platform::dos::Exec(cgagraph, run));
      std::fflush(stdout);
      Gfx(0x0006);
      Write(0, title);
    }
    if (key == 0x3C00 && !child.empty()) {
      int result = platform::dos::Exec(child[0], child);
      std::printf("CHILD %d\n", result);
      std::fflush(stdout);
      Gfx(0x0006);
      Write(0, title);
    }
  }
}
