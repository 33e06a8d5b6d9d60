#pragma once

#include <chrono>
#include <thread>

namespace quorvane::testing {

// Polls `condition` until it holds or `limit` passes, for states that settle on another thread's
// time (a thread ending, a file appearing). The limit is room for a busy machine, not a
// measurement.
template <typename Condition>
bool eventually(Condition condition, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace quorvane::testing
