#pragma once
// A batch's threads on a host.

#include <thread>

namespace cli {

constexpr bool BatchHasThreads = true;
using BatchThread = std::jthread;

}  // namespace cli
