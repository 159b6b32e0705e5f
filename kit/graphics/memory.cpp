/*
 * Hands out blocks from the platform heap and, when an allocation fails, lets the installed hook
 * choose between another attempt and a null result.
 */
#include "kit/graphics/memory.h"

#include <cstring>

#include "platform/heap.h"

namespace {

MemFailProc MemFailHook = MemFailAbort;

}  // namespace

void* KitAlloc(uint16_t size) {
  for (;;) {
    if (void* block = platform::HeapAlloc(size)) return block;
    // A hook should release memory before it answers non-zero, as the same request is repeated
    // without a limit.
    if (MemFailHook(size) == 0) return nullptr;
  }
}

char* KitStrDup(std::string_view text) {
  const std::size_t size = text.size() + 1;
  for (;;) {
    if (auto* copy = static_cast<char*>(platform::HeapAlloc(size))) {
      // An empty view may have no data at all, which memcpy must not see.
      if (!text.empty()) std::memcpy(copy, text.data(), text.size());
      copy[text.size()] = '\0';
      return copy;
    }
    if (MemFailHook(static_cast<uint16_t>(size)) == 0) return nullptr;
  }
}

void KitFree(void* block) {
  platform::HeapFree(block);
}

MemFailProc SetMemFailHook(MemFailProc hook) {
  const MemFailProc previous = MemFailHook;
  MemFailHook = hook;
  return previous;
}
