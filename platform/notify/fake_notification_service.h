/*
 * Stands in for a notification server by keeping banners, listeners and counters in memory. A test
 * sets the answers first, runs the code under test, then calls click() to play the user and reads
 * back what was recorded. One mutex guards all the fields, and the getters return copies, so a
 * result does not change under the test.
 */
#pragma once

#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "platform/notify/notification_service.h"

namespace quorvane::notify {

// An in-memory notification service for tests: records banners, refuses them on demand, and
// delivers clicks on the calling thread.
class FakeNotificationService final : public NotificationService {
 public:
  bool show(const Banner& banner) override {
    std::lock_guard lock(mutex_);
    // Counted before the refusal check: one refused and one accepted banner give show_calls() 2
    // but a single entry in shown().
    ++show_calls_;
    if (refuse_banners_) return false;
    shown_.push_back(banner);
    return true;
  }

  void add_click_listener(ClickListener listener) override {
    std::lock_guard lock(mutex_);
    listeners_.push_back(std::move(listener));
  }

  ServerAvailability availability(bool request) override {
    std::lock_guard lock(mutex_);
    (request ? requests_ : queries_) += 1;
    return request ? request_availability_ : availability_;
  }

  void click(const ClickReport& report) {
    std::vector<ClickListener> listeners;
    {
      std::lock_guard lock(mutex_);
      // Listeners run on a copy, after the lock is released, so they may call back into this
      // object without deadlocking. One added during a click hears only later clicks.
      listeners = listeners_;
    }
    for (const auto& listener : listeners) listener(report);
  }

  // What a query and what a request answer (the same unless told otherwise).
  void set_availability(ServerAvailability query,
                        std::optional<ServerAvailability> request = std::nullopt) {
    std::lock_guard lock(mutex_);
    availability_ = query;
    // Leaving out `request` also resets an answer set earlier for requests, since it takes the
    // value of `query`.
    request_availability_ = request.value_or(query);
  }
  void set_refuse_banners(bool refuse) {
    std::lock_guard lock(mutex_);
    refuse_banners_ = refuse;
  }
  std::vector<Banner> shown() const {
    std::lock_guard lock(mutex_);
    return shown_;
  }
  int show_calls() const {
    std::lock_guard lock(mutex_);
    return show_calls_;
  }
  int queries() const {
    std::lock_guard lock(mutex_);
    return queries_;
  }
  int requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }
  std::size_t listener_count() const {
    std::lock_guard lock(mutex_);
    return listeners_.size();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<ClickListener> listeners_;
  std::vector<Banner> shown_;
  ServerAvailability availability_ = ServerAvailability::granted;
  ServerAvailability request_availability_ = ServerAvailability::granted;
  bool refuse_banners_ = false;
  int show_calls_ = 0;
  int queries_ = 0;
  int requests_ = 0;
};

}  // namespace quorvane::notify
