#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace quorvane::testing {

// A one-way gate that threads wait on. The wait is bounded, so a test whose gate never opens
// fails instead of hanging.
class Gate {
 public:
  void open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    cv_.notify_all();
  }
  // True once the gate is open; false when it stayed shut for 30 seconds.
  bool wait() {
    std::unique_lock lock(mutex_);
    return cv_.wait_for(lock, std::chrono::seconds(30), [&] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool open_ = false;
};

}  // namespace quorvane::testing
