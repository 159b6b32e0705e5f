#pragma once
// The kit's memory routines. Allocations go to the platform heap, so they
// count against the session's limit; a failed one asks MemFailHook whether
// to try again.

#include <cstdint>
#include <string_view>

// (requested size) -> non-zero to try again, 0 to give up.
using MemFailProc = uint16_t (*)(uint16_t size);

// A block of `size` bytes, or nullptr when the hook gave up. With the default
// hook (MemFailAbort) it never answers nullptr.
void* KitAlloc(uint16_t size);
// A zero-terminated heap copy of `text`; fails like KitAlloc with the hook
// asked for length + 1.
char* KitStrDup(std::string_view text);
// Ignores nullptr.
void KitFree(void* block);

// Installs `hook` and answers the previous one.
MemFailProc SetMemFailHook(MemFailProc hook);
// Ends the program with "VokMemFail: Out of memory !", status 99 (defined with
// the fatal exit, in start.cpp).
[[noreturn]] uint16_t MemFailAbort(uint16_t size);
