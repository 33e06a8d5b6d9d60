/*
 * Tests the queue that hands work from other threads to a main thread, using a small loop in place
 * of a real toolkit. Posting calls the queue's wake callback, the loop wakes and drains, and
 * post_and_wait returns once its task has run or the queue has closed. The tests cover thread
 * identity, nested waits, posting order and release on close.
 */
#include "platform/desktop/main_thread_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace quorvane::desktop {
namespace {

// A stand-in main loop: drains whenever woken, until stopped.
class Loop {
 public:
  Loop() : queue_([this] { wake(); }) {}
  MainThreadQueue& queue() { return queue_; }

  void run_until_stopped() {
    queue_.set_main_thread(std::this_thread::get_id());
    std::unique_lock lock(mutex_);
    while (!stopped_) {
      // The pending_ flag keeps a wake that arrives before the wait begins from being lost.
      woken_.wait(lock, [&] { return pending_ || stopped_; });
      // Cleared before draining, so a wake during the drain sets it again and causes another pass.
      pending_ = false;
      // Released while tasks run, because a task or another thread may post and so enter wake,
      // which takes this same mutex.
      lock.unlock();
      queue_.drain();
      lock.lock();
    }
  }
  void stop() {
    std::lock_guard lock(mutex_);
    stopped_ = true;
    woken_.notify_all();
  }

 private:
  void wake() {
    std::lock_guard lock(mutex_);
    pending_ = true;
    woken_.notify_all();
  }
  MainThreadQueue queue_;
  std::mutex mutex_;
  std::condition_variable woken_;
  bool pending_ = false;
  bool stopped_ = false;
};

TEST(MainThreadQueue, TasksRunOnTheMainThreadAndWaitersSeeTheirEffects) {
  Loop loop;
  std::thread main([&] { loop.run_until_stopped(); });
  // Wait for the loop to claim the main thread.
  while (loop.queue().on_main_thread()) std::this_thread::yield();

  std::thread::id main_id = main.get_id();
  int counter = 0;  // only touched on the main thread
  std::atomic<int> wrong_thread{0};
  std::vector<std::thread> workers;
  for (int t = 0; t < 4; ++t) {
    workers.emplace_back([&] {
      for (int i = 0; i < 250; ++i) {
        // A task that had not run before the wait returned would leave -1 here.
        int seen = -1;
        EXPECT_TRUE(loop.queue().post_and_wait([&] {
          if (std::this_thread::get_id() != main_id) ++wrong_thread;
          seen = ++counter;
        }));
        EXPECT_GT(seen, 0);
      }
    });
  }
  for (auto& w : workers) w.join();
  int final_count = 0;
  loop.queue().post_and_wait([&] { final_count = counter; });
  // Four workers post 250 increments each. The plain int reaches 1000 because a single thread does
  // all the increments.
  EXPECT_EQ(final_count, 1000);
  EXPECT_EQ(wrong_thread.load(), 0);

  // Nested: a task on the main thread may wait on the queue without deadlocking.
  bool nested = false;
  loop.queue().post_and_wait([&] { loop.queue().post_and_wait([&] { nested = true; }); });
  EXPECT_TRUE(nested);
  loop.stop();
  main.join();
}

TEST(MainThreadQueue, PostsKeepTheirOrder) {
  Loop loop;
  std::thread main([&] { loop.run_until_stopped(); });
  while (loop.queue().on_main_thread()) std::this_thread::yield();
  std::vector<int> order;
  for (int i = 0; i < 100; ++i) loop.queue().post([&order, i] { order.push_back(i); });
  // Being posted last, this empty task returns only after the hundred before it, so stop cannot
  // end the loop with some still queued.
  loop.queue().post_and_wait([] {});
  loop.stop();
  main.join();
  ASSERT_EQ(order.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(order[i], i);
}

TEST(MainThreadQueue, ClosingReleasesWaitersWhoseTaskNeverRuns) {
  MainThreadQueue queue([] {});              // nobody drains
  queue.set_main_thread(std::thread::id());  // no thread is the main thread
  std::atomic<bool> ran{false};
  std::atomic<int> answers{0};
  std::vector<std::thread> waiters;
  for (int i = 0; i < 3; ++i) {
    waiters.emplace_back([&] {
      bool done = queue.post_and_wait([&] { ran = true; });
      EXPECT_FALSE(done);
      ++answers;
    });
  }
  // Gives the waiters time to block before the close. One that arrives late still gets false,
  // since a closed queue answers at once.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  queue.close();
  for (auto& w : waiters) w.join();
  EXPECT_EQ(answers.load(), 3);
  EXPECT_FALSE(ran.load());
  // After closing, waiting returns at once.
  EXPECT_FALSE(queue.post_and_wait([] {}));
}

}  // namespace
}  // namespace quorvane::desktop
