/*
 * Posting threads hand jobs through a mutex and a condition variable to one worker loop, which
 * leaves only once closing is set and the queue is empty.
 */
#include "platform/runtime/serial_queue.h"

#include <pthread.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace quorvane {

struct SerialQueue::State {
  std::mutex mutex;
  std::condition_variable ready;
  std::deque<Job> queue;
  bool closing = false;
  std::thread thread;
};

namespace {

void drain(SerialQueue::State& s, const std::string& name) {
  pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
  std::unique_lock lock(s.mutex);
  for (;;) {
    s.ready.wait(lock, [&] { return !s.queue.empty() || s.closing; });
    // The wait ends on an empty queue only when closing is set, so a job posted by another job
    // during shutdown still runs.
    if (s.queue.empty()) return;
    Job job = std::move(s.queue.front());
    s.queue.pop_front();
    lock.unlock();
    job();
    // Drops what the job holds while the mutex is free, so a destructor that posts again does not
    // deadlock.
    job = Job();
    lock.lock();
  }
}

}  // namespace

SerialQueue::SerialQueue(std::string thread_name) : state_(std::make_unique<State>()) {
  state_->thread = std::thread(drain, std::ref(*state_), std::move(thread_name));
}

SerialQueue::~SerialQueue() {
  {
    std::lock_guard lock(state_->mutex);
    state_->closing = true;
  }
  state_->ready.notify_one();
  state_->thread.join();
}

void SerialQueue::post(Job job) {
  {
    std::lock_guard lock(state_->mutex);
    state_->queue.push_back(std::move(job));
  }
  state_->ready.notify_one();
}

bool SerialQueue::is_current() const {
  return state_->thread.get_id() == std::this_thread::get_id();
}

}  // namespace quorvane
