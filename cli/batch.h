#pragma once
// A batch of independent files, done in two steps so that the changes to an
// output directory stay on one thread: many threads adding names to one
// directory spend their time waiting on its lock, not working. The first
// step (read, convert, write an unnamed temporary file) runs on a few
// threads; the second (give the file its name) on one.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <memory>
#include <vector>

// BatchThread and BatchHasThreads: std::jthread on a host, none in a web page.
#include "cli/batch_threads.h"

namespace cli {

// Below this many files more threads cost more than they save.
constexpr std::size_t BatchThreadThreshold = 64;
// Files are handed out, and progress told, a chunk at a time, so that no
// thread wakes another for every file.
constexpr std::size_t BatchChunk = 32;
// How many chunks the first step may run ahead of the second: each file
// between them holds an open temporary file.
constexpr std::size_t BatchWindowChunks = 8;
// Threads of the first step where reading and converting cost about what
// naming costs: two keep the one naming thread busy. A tool whose first step
// costs much less asks for one, as more would only wait.
constexpr std::size_t BatchFirstStepThreads = 2;

// How many first-step workers RunBatch uses for `count` files when asked for
// `threads`; a caller keeps that many sets of per-thread state.
constexpr std::size_t BatchWorkers(std::size_t count, std::size_t threads = BatchFirstStepThreads) {
  return count < BatchThreadThreshold || !BatchHasThreads ? 1 : threads;
}

// Calls `begin(worker, k)` for every k of [0, count), worker < BatchWorkers
// (count, threads), each worker's files in order, and `finish(k)` for every
// k in order, each after its begin. Small batches run on the calling thread;
// larger ones name on a thread of their own, even with one first-step worker.
template <class Begin, class Finish>
void RunBatch(std::size_t count, Begin&& begin, Finish&& finish,
              std::size_t threads = BatchFirstStepThreads) {
  const std::size_t workers = BatchWorkers(count, threads);
  if (count < BatchThreadThreshold || !BatchHasThreads) {
    for (std::size_t k = 0; k < count; ++k) {
      begin(std::size_t{0}, k);
      finish(k);
    }
    return;
  }
  const std::size_t chunks = (count + BatchChunk - 1) / BatchChunk;
  const auto ready = std::make_unique<std::atomic<bool>[]>(chunks);
  std::atomic<std::size_t> finishedChunks{0};
  auto first = [&](std::size_t worker) {
    for (std::size_t c = worker; c < chunks; c += workers) {
      if (c >= BatchWindowChunks)
        for (std::size_t done = finishedChunks.load(std::memory_order_acquire);
             done <= c - BatchWindowChunks; done = finishedChunks.load(std::memory_order_acquire))
          finishedChunks.wait(done, std::memory_order_acquire);
      for (std::size_t k = c * BatchChunk; k < std::min(count, (c + 1) * BatchChunk); ++k)
        begin(worker, k);
      ready[c].store(true, std::memory_order_release);
      ready[c].notify_one();
    }
  };
  {
    std::vector<BatchThread> others;
    for (std::size_t w = 1; w < workers; ++w) others.emplace_back(first, w);
    BatchThread namer([&] {
      for (std::size_t c = 0; c < chunks; ++c) {
        ready[c].wait(false, std::memory_order_acquire);
        for (std::size_t k = c * BatchChunk; k < std::min(count, (c + 1) * BatchChunk); ++k)
          finish(k);
        finishedChunks.store(c + 1, std::memory_order_release);
        finishedChunks.notify_all();
      }
    });
    first(0);
  }
}

}  // namespace cli
