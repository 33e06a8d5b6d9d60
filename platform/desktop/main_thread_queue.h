#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace quorvane::desktop {

// Carries tasks to the main thread. The backend calls `wake` to have drain() run on the main
// loop; waiters are released when the queue is closed (the loop has ended), so no thread hangs
// on a task that will never run.
class MainThreadQueue {
 public:
  explicit MainThreadQueue(std::function<void()> wake) : wake_(std::move(wake)) {}

  // The thread that runs the loop; until it is set every thread counts as the main thread.
  void set_main_thread(std::thread::id id);
  bool on_main_thread() const;

  // Queues the task (dropped once closed).
  void post(std::function<void()> task);
  // Runs the task on the main thread and waits; at once on the main thread itself. Answers
  // false when the task could not run because the queue is closed.
  bool post_and_wait(std::function<void()> task);

  // Main thread: runs the tasks queued so far, in order.
  void drain();
  // Drops queued tasks and releases every waiter; later posts are dropped.
  void close();

 private:
  std::function<void()> wake_;
  mutable std::mutex mutex_;
  std::condition_variable done_;
  std::deque<std::function<void()>> tasks_;
  std::thread::id main_thread_;
  bool main_set_ = false;
  bool closed_ = false;
  bool wake_pending_ = false;
};

}  // namespace quorvane::desktop
