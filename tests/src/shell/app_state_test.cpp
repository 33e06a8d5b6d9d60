#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "src/shell/app_state.h"

namespace quorvane {
namespace {

using namespace std::chrono_literals;

TEST(AppState, StartsEmptyFreeAndFalse) {
  StartupValues values;
  values.automatic_sign_in = true;
  values.background_running = false;
  AppState state(std::move(values));
  EXPECT_TRUE(state.automatic_sign_in);
  EXPECT_FALSE(state.background_running);
  EXPECT_FALSE(state.signed_in);
  EXPECT_FALSE(state.quit_requested);
  EXPECT_EQ(state.poll_generation.get(), 0u);
  EXPECT_FALSE(state.workspace_id.get().has_value());
  EXPECT_FALSE(state.automatic_restore.get().attempted);
  EXPECT_FALSE(state.automatic_restore.get().succeeded);
  EXPECT_FALSE(state.api_base_url.has_value());
  EXPECT_EQ(state.oauth, nullptr);
}

TEST(WakePoller, TwoWakesBeforeTheWaiterRunsRaiseTheCounterByTwo) {
  AppState state(StartupValues{});
  wake_poller(state);
  wake_poller(state);
  EXPECT_EQ(state.poll_generation.get(), 2u);
}

// The waiting side as the poller does it: compare with its snapshot, wait only under the lock.
TEST(WakePoller, WakesAWaitingPollerWithoutLosingTheSignal) {
  AppState state(StartupValues{});
  for (int round = 0; round < 200; ++round) {
    const std::uint64_t snapshot = state.poll_generation.get();
    std::thread poller([&] {
      std::unique_lock<std::mutex> hold(state.poll_generation.mutex());
      // A lost wake-up would leave this waiting for the whole minute and fail below.
      const bool woken = state.poll_wake.wait_for(
          hold, 60s, [&] { return state.poll_generation.value_while_held() != snapshot; });
      EXPECT_TRUE(woken);
    });
    wake_poller(state);
    poller.join();
    EXPECT_EQ(state.poll_generation.get(), snapshot + 1);
  }
}

}  // namespace
}  // namespace quorvane
