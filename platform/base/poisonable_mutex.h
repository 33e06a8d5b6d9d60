#pragma once

#include <atomic>
#include <exception>
#include <mutex>
#include <optional>
#include <utility>

namespace quorvane {

// A mutex that remembers when a holder was unwound by an exception inside the locked section.
// Such a lock is "broken": it still locks, but every later holder is told, so callers that must
// not go on over half-done work (sign-in, credentials) can refuse instead.
class PoisonableMutex {
 public:
  class Guard {
   public:
    Guard(Guard&& other) noexcept
        : mutex_(std::exchange(other.mutex_, nullptr)),
          was_broken_(other.was_broken_),
          exceptions_at_entry_(other.exceptions_at_entry_) {}
    Guard& operator=(Guard&&) = delete;
    Guard(const Guard&) = delete;
    ~Guard() { release(); }

    // The lock was already broken when this hold began.
    bool was_broken() const { return was_broken_; }

    // Releases early; a guard released twice releases once.
    void release() {
      if (mutex_ == nullptr) return;
      if (std::uncaught_exceptions() > exceptions_at_entry_) {
        mutex_->broken_.store(true);
      }
      std::exchange(mutex_, nullptr)->mutex_.unlock();
    }

   private:
    friend class PoisonableMutex;
    explicit Guard(PoisonableMutex& mutex)
        : mutex_(&mutex),
          was_broken_(mutex.broken_.load()),
          exceptions_at_entry_(std::uncaught_exceptions()) {}

    PoisonableMutex* mutex_;
    bool was_broken_;
    int exceptions_at_entry_;
  };

  PoisonableMutex() = default;
  PoisonableMutex(const PoisonableMutex&) = delete;
  PoisonableMutex& operator=(const PoisonableMutex&) = delete;

  // Waits for the lock.
  [[nodiscard]] Guard lock() {
    mutex_.lock();
    return Guard(*this);
  }

  // Takes the lock only when it is free at once; none when another holder has it.
  [[nodiscard]] std::optional<Guard> try_lock() {
    if (!mutex_.try_lock()) return std::nullopt;
    return Guard(*this);
  }

  bool is_broken() const { return broken_.load(); }

 private:
  std::mutex mutex_;
  std::atomic<bool> broken_{false};
};

}  // namespace quorvane
