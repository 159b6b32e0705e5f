#pragma once
// The programs' heap. Allocations count against the session's heap limit
// (the launcher's --heap); past it they fail.

#include <cstddef>

namespace platform {

// A block of `size` bytes, or nullptr when the limit would be passed.
void* HeapAlloc(std::size_t size);
// Releases a block from HeapAlloc; nullptr is ignored.
void HeapFree(void* block);
// Bytes this program holds from HeapAlloc now.
std::size_t HeapInUse();

}  // namespace platform
