#include "platform/runtime/blocking_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/runtime/runtime.h"
#include "tests/support/gate.h"

namespace quorvane {
namespace {

using namespace std::chrono_literals;
using testing::Gate;

// A bound on waiting, so a pool that deadlocks fails the test instead of hanging it.
constexpr auto kLiveness = 30s;

class Counter {
 public:
  void add() {
    std::lock_guard lock(mutex_);
    ++count_;
    cv_.notify_all();
  }
  bool wait_for_at_least(int n) {
    std::unique_lock lock(mutex_);
    return cv_.wait_for(lock, kLiveness, [&] { return count_ >= n; });
  }
  int value() {
    std::lock_guard lock(mutex_);
    return count_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  int count_ = 0;
};

// Blocking jobs that wait for each other only finish when each gets its own thread.
TEST(BlockingPool, GrowsSoBlockedJobsNeverStarveLaterOnes) {
  constexpr int kJobs = 40;
  BlockingPool pool;
  Counter arrived;
  Counter finished;
  for (int i = 0; i < kJobs; ++i) {
    auto token = std::make_unique<int>(i);  // the job owns something move-only
    ASSERT_TRUE(pool.submit([&, token = std::move(token)] {
                      arrived.add();
                      if (arrived.wait_for_at_least(kJobs)) finished.add();
                    })
                    .ok());
  }
  ASSERT_TRUE(finished.wait_for_at_least(kJobs));
  EXPECT_EQ(finished.value(), kJobs);
}

TEST(BlockingPool, NeverRunsMoreThreadsThanItsLimit) {
  BlockingPool pool({.max_threads = 2, .keep_alive = 10s});
  std::atomic<int> running{0};
  std::atomic<int> most{0};
  Counter done;
  constexpr int kJobs = 12;
  for (int i = 0; i < kJobs; ++i) {
    ASSERT_TRUE(pool.submit([&] {
                      int now = ++running;
                      int seen = most.load();
                      while (now > seen && !most.compare_exchange_weak(seen, now)) {
                      }
                      std::this_thread::sleep_for(2ms);
                      --running;
                      done.add();
                    })
                    .ok());
  }
  ASSERT_TRUE(done.wait_for_at_least(kJobs));
  EXPECT_LE(most.load(), 2);
  EXPECT_LE(pool.thread_count(), 2u);
}

TEST(BlockingPool, DestructionRunsQueuedJobsAndRefusesNoneBefore) {
  auto pool = std::make_unique<BlockingPool>(BlockingPool::Options{.max_threads = 1});
  Gate gate;
  std::atomic<int> ran{0};
  ASSERT_TRUE(pool->submit([&] {
                    gate.wait();
                    ++ran;
                  })
                  .ok());
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(pool->submit([&] { ++ran; }).ok());
  std::thread opener([&] {
    std::this_thread::sleep_for(10ms);
    gate.open();
  });
  pool.reset();
  opener.join();
  EXPECT_EQ(ran.load(), 6);
}

TEST(BlockingPool, IdleThreadsEndAfterKeepAlive) {
  BlockingPool pool({.max_threads = 8, .keep_alive = 20ms});
  Counter done;
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(pool.submit([&] { done.add(); }).ok());
  ASSERT_TRUE(done.wait_for_at_least(3));
  auto deadline = std::chrono::steady_clock::now() + kLiveness;
  while (pool.thread_count() != 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(5ms);
  }
  EXPECT_EQ(pool.thread_count(), 0u);
  // A pool whose threads all ended starts a new one for the next job.
  ASSERT_TRUE(pool.submit([&] { done.add(); }).ok());
  EXPECT_TRUE(done.wait_for_at_least(4));
}

TEST(BlockingPool, ProcessPoolRunsJobs) {
  Counter done;
  ASSERT_TRUE(spawn_blocking([&] { done.add(); }).ok());
  EXPECT_TRUE(done.wait_for_at_least(1));
}

}  // namespace
}  // namespace quorvane
