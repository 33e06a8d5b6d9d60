#pragma once

#include <mutex>
#include <utility>

namespace quorvane {

// A value that is only touched while its own lock is held.
template <typename T>
class Guarded {
 public:
  Guarded() = default;
  explicit Guarded(T value) : value_(std::move(value)) {}
  Guarded(const Guarded&) = delete;
  Guarded& operator=(const Guarded&) = delete;

  // Runs `f` with the value under the lock and returns what it returns.
  template <typename F>
  decltype(auto) with(F&& f) {
    std::lock_guard<std::mutex> hold(mutex_);
    return std::forward<F>(f)(value_);
  }

  T get() {
    std::lock_guard<std::mutex> hold(mutex_);
    return value_;
  }

  void set(T value) {
    std::lock_guard<std::mutex> hold(mutex_);
    value_ = std::move(value);
  }

  // For waiting on a condition variable paired with this lock: lock mutex() yourself and use
  // value_while_held() only while holding it.
  std::mutex& mutex() { return mutex_; }
  T& value_while_held() { return value_; }

 private:
  std::mutex mutex_;
  T value_{};
};

}  // namespace quorvane
