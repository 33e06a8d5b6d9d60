#include "platform/runtime/blocking_pool.h"

#include <pthread.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

namespace quorvane {

struct BlockingPool::State {
  explicit State(Options o) : options(o) {}
  const Options options;
  std::mutex mutex;
  std::condition_variable work_ready;
  std::condition_variable all_ended;
  std::deque<Job> queue;
  std::size_t live = 0;  // threads started and not yet ended
  std::size_t idle = 0;  // threads waiting for work
  bool closing = false;
};

namespace {

// Each thread co-owns the state, so a thread still unwinding after the pool is gone never
// touches freed memory.
void work(std::shared_ptr<BlockingPool::State> s) {
  pthread_setname_np(pthread_self(), "quorvane-pool");
  std::unique_lock lock(s->mutex);
  for (;;) {
    while (!s->queue.empty()) {
      Job job = std::move(s->queue.front());
      s->queue.pop_front();
      lock.unlock();
      job();
      job = Job();  // whatever the job owned goes before the lock is taken again
      lock.lock();
    }
    if (s->closing) break;
    ++s->idle;
    bool has_work = s->work_ready.wait_for(lock, s->options.keep_alive,
                                           [&] { return !s->queue.empty() || s->closing; });
    --s->idle;
    if (!has_work) break;
  }
  if (--s->live == 0) s->all_ended.notify_all();
}

}  // namespace

BlockingPool::BlockingPool() : BlockingPool(Options{}) {}

BlockingPool::BlockingPool(Options options) : state_(std::make_shared<State>(options)) {}

BlockingPool::~BlockingPool() {
  std::unique_lock lock(state_->mutex);
  state_->closing = true;
  state_->work_ready.notify_all();
  state_->all_ended.wait(lock, [&] { return state_->live == 0; });
}

Status BlockingPool::submit(Job job) {
  std::unique_lock lock(state_->mutex);
  if (state_->closing) return Failure{"The pool is shutting down."};
  state_->queue.push_back(std::move(job));
  // Every idle thread takes one queued job; start a thread for any job beyond that.
  if (state_->queue.size() <= state_->idle) {
    // Woken outside the lock, so the worker does not wake only to wait for it.
    lock.unlock();
    state_->work_ready.notify_one();
    return {};
  }
  if (state_->live >= state_->options.max_threads) return {};
  try {
    std::thread(work, state_).detach();
    ++state_->live;
  } catch (const std::system_error&) {
    if (state_->live == 0) {
      state_->queue.pop_back();
      return Failure{"No thread could be started for the job."};
    }
    // The threads there will reach the job in their turn.
  }
  return {};
}

std::size_t BlockingPool::thread_count() const {
  std::lock_guard lock(state_->mutex);
  return state_->live;
}

}  // namespace quorvane
