// The services on a session whose bytes change between calls, as a peer gone
// wrong would change them. Each program-side call either finds the damage
// (where a program ends with 125, the handler here throws) or serves within
// bounds; the launcher's side (the screen it shows, the keys it hands over)
// stays within bounds whatever the bytes. A call on a sound session must
// leave it sound: the services never damage it themselves.
//
// The lock is never changed (nothing can check a mutex), nor the drive table
// and the trace file's name, which would send the calls to host files.

#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "palmtop/graphics.h"
#include "palmtop/keyboard.h"
#include "palmtop/session.h"
#include "platform/bios.h"
#include "platform/clipboard.h"
#include "platform/dos.h"
#include "platform/graphics.h"
#include "platform/heap.h"
#include "platform/keyboard.h"
#include "platform/registers.h"

namespace {

struct Damaged {};

constexpr std::size_t MaxSteps = 64;

struct Fenced {
  std::size_t begin;
  std::size_t end;
};

// Offsets the patches leave alone.
const Fenced Fences[] = {
    {offsetof(palmtop::Session, lock), offsetof(palmtop::Session, lock) + sizeof(pthread_mutex_t)},
    {offsetof(palmtop::Session, drives),
     offsetof(palmtop::Session, drives) + sizeof(palmtop::Session::drives)},
    {offsetof(palmtop::Session, traceFile),
     offsetof(palmtop::Session, traceFile) + sizeof(palmtop::Session::traceFile)},
};

bool IsFenced(std::size_t offset) {
  for (const Fenced& f : Fences)
    if (offset >= f.begin && offset < f.end) return true;
  return false;
}

palmtop::SessionOwner& Owner() {
  static palmtop::SessionOwner* owner = [] {
    auto* o = new palmtop::SessionOwner;
    if (!o->ok()) std::abort();
    palmtop::SetSessionForTesting(&o->session());
    palmtop::SetDamageHandlerForTesting([](const char*) { throw Damaged{}; });
    return o;
  }();
  return *owner;
}

void Fresh(palmtop::Session& s) {
  s = palmtop::Session();
  palmtop::InitSession(s);
}

void Patch(FuzzedDataProvider& in, palmtop::Session& s) {
  auto* bytes = reinterpret_cast<uint8_t*>(&s);
  const std::size_t at = in.ConsumeIntegralInRange<std::size_t>(0, sizeof s - 1);
  const std::size_t count = in.ConsumeIntegralInRange<std::size_t>(1, 8);
  for (std::size_t i = 0; i < count && at + i < sizeof s; ++i) {
    const auto value = in.ConsumeIntegral<uint8_t>();
    if (!IsFenced(at + i)) bytes[at + i] = value;
  }
}

void Interrupt(FuzzedDataProvider& in, uint8_t number, const std::vector<uint8_t>& block) {
  platform::Registers r;
  r.ax = in.ConsumeIntegral<uint16_t>();
  r.cx = in.ConsumeIntegral<uint16_t>();
  r.dx = in.ConsumeIntegral<uint16_t>();
  r.es = in.ConsumeIntegral<uint16_t>();
  r.di = in.ConsumeIntegral<uint16_t>();
  platform::Interrupt(number, r, {block.data(), block.size()});
}

// A keyboard call that cannot wait: with keys in the buffer (the extended
// calls pass none over), or through the port.
void Keyboard(FuzzedDataProvider& in, palmtop::Session& s) {
  const uint8_t count = s.keyboard.count;
  switch (in.ConsumeIntegralInRange(0, 2)) {
    case 0:
      if (count > 0) {
        platform::Registers r;
        r.ax = 0x1000;
        platform::Interrupt(platform::KeyboardInterrupt, r);
      }
      break;
    case 1:
      if (count > 0) platform::KeyCheckStub(0x1100);
      break;
    default:
      platform::PortRead(platform::KeyboardDataPort);
      break;
  }
}

void Clipboard(FuzzedDataProvider& in) {
  static constexpr uint16_t Functions[] = {platform::ClipOpen,
                                           platform::ClipClose,
                                           platform::ClipBeginWrite,
                                           platform::ClipBeginRepresentation,
                                           platform::ClipEndRepresentation,
                                           platform::ClipFindRepresentation,
                                           platform::ClipWriteData,
                                           platform::ClipReadData};
  const uint16_t function = in.PickValueInArray(Functions);
  // Empty spans still point at storage: the service copies with memcpy, and a
  // null pointer is not allowed there even for no bytes.
  std::array<uint8_t, 64> data{};
  const std::size_t used =
      in.ConsumeData(data.data(), in.ConsumeIntegralInRange<std::size_t>(0, 64));
  std::array<uint8_t, 64> buffer{};
  uint16_t index = 0, size = 0;
  platform::ClipboardArgs args;
  args.name = "TEXT";
  args.data = std::span<const uint8_t>(data).first(used);
  args.buffer = std::span<uint8_t>(buffer).first(in.ConsumeIntegralInRange<std::size_t>(0, 64));
  args.offset = in.ConsumeIntegral<uint16_t>();
  args.indexOut = &index;
  args.sizeOut = &size;
  platform::ClipboardCall(function, args);
}

// What the launcher does with the session; it trusts nothing either.
void Launcher(FuzzedDataProvider& in, palmtop::Session& s) {
  palmtop::SessionLock lock(s);
  switch (in.ConsumeIntegralInRange(0, 2)) {
    case 0: {
      const palmtop::Framebuffer shown = palmtop::ComposeScreen(s.screen);
      if (shown.size() != palmtop::FramebufferBytes) std::abort();
      break;
    }
    case 1:
      palmtop::PostKey(s, in.ConsumeIntegral<uint16_t>(), in.ConsumeIntegral<uint8_t>());
      break;
    default:
      palmtop::DeliverScriptedKey(s, in.ConsumeIntegral<uint16_t>(), in.ConsumeIntegral<uint8_t>(),
                                  in.ConsumeBool());
      break;
  }
}

void Step(FuzzedDataProvider& in, palmtop::Session& s, const std::vector<uint8_t>& block) {
  switch (in.ConsumeIntegralInRange(0, 8)) {
    case 0:
      Interrupt(in, platform::GraphicsInterrupt, block);
      break;
    case 1:
      Interrupt(in, platform::VideoInterrupt, block);
      break;
    case 2:
      Interrupt(in, platform::SystemInterrupt, block);
      break;
    case 3:
      Keyboard(in, s);
      break;
    case 4:
      Clipboard(in);
      break;
    case 5:
      platform::ReadInterruptVector(in.ConsumeIntegral<uint8_t>());
      break;
    case 6:
      platform::HeapFree(platform::HeapAlloc(in.ConsumeIntegralInRange<std::size_t>(0, 256)));
      break;
    case 7:
      platform::dos::LocalTime(platform::dos::Time());
      break;
    default:
      Launcher(in, s);
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  palmtop::Session& s = Owner().session();
  Fresh(s);
  FuzzedDataProvider in(data, size);
  const std::vector<uint8_t> block =
      in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange<std::size_t>(0, 64));
  for (std::size_t step = 0; step < MaxSteps && in.remaining_bytes() > 0; ++step) {
    if (in.ConsumeBool()) {
      Patch(in, s);
      continue;
    }
    const bool sound = palmtop::SessionFault(s) == nullptr;
    try {
      Step(in, s, block);
    } catch (const Damaged&) {
      if (sound) std::abort();  // a sound session reported as damaged
      return 0;                 // where the program ends
    }
    if (sound && palmtop::SessionFault(s) != nullptr) std::abort();
  }
  return 0;
}
