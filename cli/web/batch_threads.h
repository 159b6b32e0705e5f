#pragma once
// A web page runs a batch on its one thread: BatchThread is never made.

#include <utility>

namespace cli {

constexpr bool BatchHasThreads = false;

struct BatchThread {
  template <class F, class... A>
  explicit BatchThread(F&&, A&&...) {}
  ~BatchThread() {}  // not trivial, so that an unused one is no warning
};

}  // namespace cli
