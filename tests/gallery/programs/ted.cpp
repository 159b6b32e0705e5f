// TED, a small icon editor for the gallery's end-to-end tests. It writes its
// arguments on standard output ("TED 2" then "ARG 1 <text>" lines), draws a
// box with its name on the shared screen, leaves the graphics service in a
// state of its own (colour 0, rule 3, Font16x12, a dotted line type, another
// fill pattern), reads one key and acts on it:
//
//   w  writes tedtest::EditedIcon() to argument 1, or to NewIconPath without one
//   c  crashes (segmentation fault)       k  kills itself
//   t  switches to text mode and shows the text cursor
//   u  runs the CGAGRAPH loader, which removes the graphics service
//   any other key: ends with status 3
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/bios.h"
#include "platform/dos.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/registers.h"
#include "programs/ted_icon.h"

namespace {

uint16_t Call(uint8_t number, uint16_t ax, uint16_t cx = 0, uint16_t dx = 0,
              const void* block = nullptr, std::size_t size = 0) {
  platform::Registers r;
  r.ax = ax;
  r.cx = cx;
  r.dx = dx;
  return platform::Interrupt(number, r, {block, size});
}

void Gfx(uint16_t ax, uint16_t cx = 0, uint16_t dx = 0, const void* block = nullptr,
         std::size_t size = 0) {
  Call(platform::GraphicsInterrupt, ax, cx, dx, block, size);
}

void SelectFont(uint16_t id) {
  platform::Registers r;
  r.ax = 0x1000;
  r.cx = id;
  platform::Interrupt(platform::GraphicsInterrupt, r);
  platform::Registers select;
  select.ax = 0x1100;
  select.es = r.dx;
  select.di = r.ax;
  platform::Interrupt(platform::GraphicsInterrupt, select);
}

void Draw() {
  Gfx(0x0901);
  Gfx(0x0A00);
  Gfx(0x0800, 150, 60);
  Gfx(0x0501, 490, 140);
  Gfx(0x0900);
  Gfx(0x0A08);
  SelectFont(platform::Font16x12);
  const char text[] = "TED IS EDITING";
  Gfx(0x0F00, 208, 94, text, sizeof text);
  // The state the gallery must not rely on.
  static const uint8_t pattern[8] = {0x0F, 0x0F, 0x0F, 0x0F, 0xF0, 0xF0, 0xF0, 0xF0};
  Gfx(0x0100, 0, 0, pattern, sizeof pattern);
  Gfx(0x0B00, 0x5555);
  Gfx(0x0A03);
  Gfx(0x0900);
  Gfx(0x0800, 321, 123);
}

int WriteIcon(const std::string& path) {
  const std::string icon = tedtest::EditedIcon();
  const platform::dos::Handle h = platform::dos::Create(path);
  if (h == platform::dos::InvalidHandle) return 4;
  platform::dos::Write(h, {reinterpret_cast<const uint8_t*>(icon.data()), icon.size()});
  platform::dos::Close(h);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::printf("TED %d\n", argc);
  for (int i = 1; i < argc; ++i) std::printf("ARG %d %s\n", i, argv[i]);
  std::fflush(stdout);
  Draw();
  const uint16_t key = Call(platform::KeyboardInterrupt, 0x1000);
  switch (key & 0xFF) {
    case 'w':
      return WriteIcon(argc > 1 ? argv[1] : tedtest::NewIconPath);
    case 'c':
      std::raise(SIGSEGV);
      return 5;
    case 'k':
      std::raise(SIGKILL);
      return 5;
    case 't':
      Gfx(0x0003);
      Call(platform::VideoInterrupt, 0xDC06);
      return 0;
    case 'u': {
      const char* loader = platform::dos::GetEnv("CGAGRAPH");
      if (loader == nullptr) return 6;
      const std::vector<std::string> args{loader};
      platform::dos::Exec(loader, args);
      return 0;
    }
    default:
      return 3;
  }
}
