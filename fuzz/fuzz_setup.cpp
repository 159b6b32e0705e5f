// Any bytes as the palmtop's settings file C:\_DAT\SETUP.ENV, and any broken-
// down time after them: the date and the time come out terminated within
// their buffer, whatever format bytes the file holds, and the top bar with
// the clock draws without reading outside anything.

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <span>

#include "fuzz/fuzz_session.h"
#include "kit/bars/bars.h"
#include "kit/graphics/start.h"
#include "platform/heap.h"

namespace {

int32_t Word(const uint8_t* data, std::size_t size, std::size_t at) {
  int32_t v = 0;
  for (std::size_t k = 0; k < 4; ++k) v = v << 8 | (at + k < size ? data[at + k] : 0);
  return v;
}

void CheckText(std::span<char> buffer, std::string_view text) {
  if (text.size() >= buffer.size() || text.data() != buffer.data()) std::abort();
  if (buffer[text.size()] != '\0') std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzzing::FuzzSession& palmtop = fuzzing::Session();
  static const bool started = KitStart(1) == 1;
  if (!started) std::abort();
  const std::size_t heapBefore = platform::HeapInUse();
  palmtop.Write("_DAT/SETUP.ENV", {data, size});
  SetupFormats = {};

  // Fields of the time from bytes 16 on; small values most of the time, any
  // value when the byte says so.
  std::tm time{};
  const bool wild = size > 15 && (data[15] & 1);
  auto field = [&](std::size_t at, int range) {
    const int32_t v = Word(data, size, at);
    return wild ? static_cast<int>(v)
                : static_cast<int>(static_cast<uint32_t>(v) % static_cast<uint32_t>(range));
  };
  time.tm_sec = field(16, 61);
  time.tm_min = field(20, 60);
  time.tm_hour = field(24, 24);
  time.tm_mday = field(28, 31) + (wild ? 0 : 1);
  time.tm_mon = field(32, 12);
  time.tm_year = field(36, 200);

  for (std::size_t room : {std::size_t{1}, std::size_t{5}, ClockTextCapacity}) {
    std::array<char, ClockTextCapacity> buffer;
    buffer.fill('\x55');
    const std::span<char> part(buffer.data(), room);
    CheckText(part, FormatDate(part, time));
    buffer.fill('\x55');
    CheckText(part, FormatTime(part, time));
  }
  LastClockTime = 0;
  UpdateTopBar("Fuzz", 1);
  if (platform::HeapInUse() != heapBefore) std::abort();
  return 0;
}
