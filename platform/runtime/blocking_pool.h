#pragma once

#include <chrono>
#include <cstddef>
#include <memory>

#include "platform/base/result.h"
#include "platform/runtime/job.h"

namespace quorvane {

// A pool for blocking work (HTTP exchanges, keychain calls). A job never waits for another job
// to finish while the pool may still grow: a new thread is started whenever more jobs are queued
// than threads are idle, up to `max_threads`. Threads that stay idle for `keep_alive` end.
//
// Destroying the pool runs every job already queued and waits for all of them; the process-wide
// pool (runtime.h) is never destroyed and its threads end with the process.
class BlockingPool {
 public:
  struct Options {
    std::size_t max_threads = 512;
    std::chrono::milliseconds keep_alive{10'000};
  };

  BlockingPool();
  explicit BlockingPool(Options options);
  ~BlockingPool();
  BlockingPool(const BlockingPool&) = delete;
  BlockingPool& operator=(const BlockingPool&) = delete;

  // Queues the job. Fails only when no thread exists and none can be started, or when the pool
  // is being destroyed; the job is then dropped without running.
  Status submit(Job job);

  // Threads alive now (running or idle).
  std::size_t thread_count() const;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace quorvane
