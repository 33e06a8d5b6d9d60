#include "platform/runtime/serial_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace quorvane {
namespace {

using namespace std::chrono_literals;

// Several posting threads: every job runs, one at a time, on the queue's own thread, and the
// jobs of each poster run in the order it posted them.
TEST(SerialQueue, RunsOneAtATimeInPostingOrder) {
  constexpr int kPosters = 4;
  constexpr int kPerPoster = 200;
  std::mutex mutex;
  std::vector<std::vector<int>> seen(kPosters);
  std::atomic<int> inside{0};
  std::atomic<bool> overlapped{false};
  std::atomic<bool> off_thread{false};
  {
    SerialQueue queue("test-serial");
    std::vector<std::thread> posters;
    for (int p = 0; p < kPosters; ++p) {
      posters.emplace_back([&, p] {
        for (int i = 0; i < kPerPoster; ++i) {
          queue.post([&, p, i] {
            if (++inside != 1) overlapped = true;
            if (!queue.is_current()) off_thread = true;
            {
              std::lock_guard lock(mutex);
              seen[p].push_back(i);
            }
            --inside;
          });
        }
      });
    }
    for (auto& t : posters) t.join();
    EXPECT_FALSE(queue.is_current());
  }  // destruction drains the queue
  EXPECT_FALSE(overlapped.load());
  EXPECT_FALSE(off_thread.load());
  for (int p = 0; p < kPosters; ++p) {
    ASSERT_EQ(seen[p].size(), static_cast<size_t>(kPerPoster));
    for (int i = 0; i < kPerPoster; ++i) EXPECT_EQ(seen[p][i], i);
  }
}

TEST(SerialQueue, LaterJobsWaitForASlowOne) {
  std::vector<int> order;
  {
    SerialQueue queue("test-serial");
    queue.post([&] {
      std::this_thread::sleep_for(20ms);
      order.push_back(1);
    });
    auto owned = std::make_unique<int>(2);
    queue.post([&, owned = std::move(owned)] { order.push_back(*owned); });
  }
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

}  // namespace
}  // namespace quorvane
