/*
 * Passes closures from other threads to the main thread through a mutex-guarded queue. Posting
 * triggers a wake callback, and a later drain runs the queued tasks in order. Closing discards
 * queued tasks and releases blocked waiters.
 */
#include "platform/desktop/main_thread_queue.h"

#include <memory>

namespace quorvane::desktop {

void MainThreadQueue::set_main_thread(std::thread::id id) {
  std::lock_guard lock(mutex_);
  main_thread_ = id;
  main_set_ = true;
}

bool MainThreadQueue::on_main_thread() const {
  std::lock_guard lock(mutex_);
  // Until an id is set, every caller counts as main, so post_and_wait runs inline.
  return !main_set_ || main_thread_ == std::this_thread::get_id();
}

void MainThreadQueue::post(std::function<void()> task) {
  bool wake = false;
  {
    std::lock_guard lock(mutex_);
    if (closed_) return;
    tasks_.push_back(std::move(task));
    // Three posts before a drain cause one wake.
    wake = !wake_pending_;
    wake_pending_ = true;
  }
  if (wake) wake_();
}

bool MainThreadQueue::post_and_wait(std::function<void()> task) {
  if (on_main_thread()) {
    task();
    return true;
  }
  struct Waiter {
    bool finished = false;
  };
  auto waiter = std::make_shared<Waiter>();
  post([this, task = std::move(task), waiter] {
    task();
    std::lock_guard lock(mutex_);
    waiter->finished = true;
    done_.notify_all();
  });
  std::unique_lock lock(mutex_);
  done_.wait(lock, [&] { return waiter->finished || closed_; });
  return waiter->finished;
}

void MainThreadQueue::drain() {
  std::deque<std::function<void()>> batch;
  {
    std::lock_guard lock(mutex_);
    // Tasks run unlocked, so they may post again; those wait for the next drain.
    batch.swap(tasks_);
    wake_pending_ = false;
  }
  for (auto& task : batch) task();
}

void MainThreadQueue::close() {
  // Declared outside the lock's scope so closures are destroyed after the mutex is released.
  std::deque<std::function<void()>> dropped;
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    dropped.swap(tasks_);
    done_.notify_all();
  }
}

}  // namespace quorvane::desktop
