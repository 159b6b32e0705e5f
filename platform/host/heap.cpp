#include "platform/heap.h"

#include <cstdlib>

#include "platform/host/process.h"

namespace platform {

namespace {

// Each block carries its size ahead of it, so that the limit can be kept.
struct alignas(16) BlockHeader {
  std::size_t size;
};

std::size_t inUse = 0;

}  // namespace

void* HeapAlloc(std::size_t size) {
  palmtop::Session* s = host::CurrentSession();
  if (s != nullptr && s->heapLimit >= 0 && inUse + size > static_cast<std::size_t>(s->heapLimit)) {
    host::Trace("HEAP alloc %zu -> none", size);
    return nullptr;
  }
  auto* header = static_cast<BlockHeader*>(std::malloc(sizeof(BlockHeader) + size));
  if (header == nullptr) return nullptr;
  header->size = size;
  inUse += size;
  return header + 1;
}

void HeapFree(void* block) {
  if (block == nullptr) return;
  BlockHeader* header = static_cast<BlockHeader*>(block) - 1;
  inUse -= header->size;
  std::free(header);
}

std::size_t HeapInUse() {
  return inUse;
}

}  // namespace platform
