#include "platform/runtime/detached_thread.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

namespace quorvane {
namespace {

TEST(StartDetachedThread, RunsTheBodyUnderItsName) {
  std::mutex mutex;
  std::condition_variable done;
  std::string name;
  bool finished = false;
  ASSERT_TRUE(start_detached_thread("quorvane-notifications", [&] {
    char buffer[32] = {};
    pthread_getname_np(pthread_self(), buffer, sizeof buffer);
    std::lock_guard lock(mutex);
    name = buffer;
    finished = true;
    done.notify_all();
  }));
  std::unique_lock lock(mutex);
  ASSERT_TRUE(done.wait_for(lock, std::chrono::seconds(10), [&] { return finished; }));
  // Linux keeps 15 bytes of a thread's name.
  EXPECT_EQ(name, "quorvane-notifi");
}

}  // namespace
}  // namespace quorvane
