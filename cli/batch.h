#pragma once
// A batch of independent files, done in two steps so that the changes to an
// output directory stay on one thread: many threads adding names to one
// directory spend their time waiting on its lock, not working.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <thread>

namespace cli {

// Below this many files a second thread costs more than it saves.
constexpr std::size_t BatchThreadThreshold = 64;
// The threads tell each other of their progress once per chunk of files, so
// that neither wakes the other for every file.
constexpr std::size_t BatchChunk = 32;
// How far the first step may run ahead of the second: each step between them
// holds an open temporary file.
constexpr std::size_t BatchWindow = 8 * BatchChunk;

namespace batch_detail {

// Waits until `progress` reaches the end of the chunk holding `k` (or
// `count`), the point at which the other thread next tells of it.
inline void AwaitChunk(std::atomic<std::size_t>& progress, std::size_t k, std::size_t count) {
  const std::size_t wanted = std::min(count, (k / BatchChunk + 1) * BatchChunk);
  for (std::size_t seen = progress.load(std::memory_order_acquire); seen < wanted;
       seen = progress.load(std::memory_order_acquire))
    progress.wait(seen, std::memory_order_acquire);
}

inline void Advance(std::atomic<std::size_t>& progress, std::size_t done, std::size_t count) {
  progress.store(done, std::memory_order_release);
  if (done % BatchChunk == 0 || done == count) progress.notify_one();
}

}  // namespace batch_detail

// Calls `begin(k)` for every k of [0, count) in order, and `finish(k)` for
// each after its begin, in order. For a large batch the two run on two
// threads, `begin` at most BatchWindow items ahead; each k's begin happens
// before its finish.
template <class Begin, class Finish>
void RunBatch(std::size_t count, Begin&& begin, Finish&& finish) {
  if (count < BatchThreadThreshold) {
    for (std::size_t k = 0; k < count; ++k) {
      begin(k);
      finish(k);
    }
    return;
  }
  std::atomic<std::size_t> begun{0};
  std::atomic<std::size_t> finished{0};
  std::jthread finisher([&] {
    for (std::size_t k = 0; k < count; ++k) {
      if (begun.load(std::memory_order_acquire) <= k) batch_detail::AwaitChunk(begun, k, count);
      finish(k);
      batch_detail::Advance(finished, k + 1, count);
    }
  });
  for (std::size_t k = 0; k < count; ++k) {
    if (k >= BatchWindow && finished.load(std::memory_order_acquire) <= k - BatchWindow)
      batch_detail::AwaitChunk(finished, k - BatchWindow, count);
    begin(k);
    batch_detail::Advance(begun, k + 1, count);
  }
}

}  // namespace cli
