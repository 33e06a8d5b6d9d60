/*
 * Checks when a cached token is handed out and how the two sign-in locks behave after a holder was
 * torn down by an exception. Time is passed in as a number, so the expiry edge is tested exactly
 * and without a clock. Each lock is first taken normally, then broken by unwinding, and later
 * attempts must return an error instead of blocking.
 */
#include "src/signin/token_cache.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>

#include "src/shell/app_state.h"

namespace quorvane {
namespace {

constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

// A token is usable when expires_at > now + 60, with the sum capped at kMax. At now = kMax - 30 a
// plain sum would wrap round to 29 and make the token look usable.
TEST(TokenCache, UsableOnlyWithMoreThanSixtySecondsLeft) {
  struct {
    std::uint64_t expires_at;
    std::uint64_t now;
    bool usable;
  } cases[] = {
      {1000 + 61, 1000, true},
      {1000 + 60, 1000, false},
      {1000 + 59, 1000, false},
      {1000, 1000, false},
      {999, 1000, false},
      {kMax, kMax - 30, false},  // the capped bound is not below any expiry
      {kMax, kMax - 61, true},
      {kMax, kMax - 60, false},
      {kMax, kMax, false},
      {61, 0, true},
  };
  for (const auto& c : cases) {
    TokenCache cache;
    cache_access_token(cache, "token", c.expires_at);
    EXPECT_EQ(cached_access_token(cache, c.now).has_value(), c.usable)
        << c.expires_at << " at " << c.now;
  }
}

TEST(TokenCache, LookupNeverEmptiesAndClearAndReplaceDo) {
  TokenCache cache;
  EXPECT_FALSE(cached_access_token(cache, 0));
  clear_cached_token(cache);
  EXPECT_FALSE(cached_access_token(cache, 0));

  // With expiry 100 the bound at 50 is 110, so nothing is returned; at 10 it is 70, so the same
  // entry is.
  cache_access_token(cache, "old", 100);
  EXPECT_FALSE(cached_access_token(cache, 50));      // stale now...
  EXPECT_EQ(cached_access_token(cache, 10), "old");  // ...and still there
  cache_access_token(cache, "new", 1000);
  EXPECT_EQ(cached_access_token(cache, 10), "new");
  clear_cached_token(cache);
  EXPECT_FALSE(cached_access_token(cache, 10));
}

// The guard is destroyed while the exception unwinds, and that is what breaks the lock. A failed
// ASSERT_TRUE merely returns from this function, before the throw.
template <typename Locker>
void break_by_unwinding(Locker take) {
  try {
    auto held = take();
    ASSERT_TRUE(held.ok());
    throw 1;
  } catch (int) {
  }
}

TEST(TokenCache, BrokenRefreshLockIsReportedEveryTimeAndReleased) {
  TokenCache cache;
  { ASSERT_TRUE(lock_token_refresh(cache).ok()); }
  break_by_unwinding([&] { return lock_token_refresh(cache); });
  for (int i = 0; i < 2; ++i) {
    auto held = lock_token_refresh(cache);
    ASSERT_FALSE(held.ok());
    EXPECT_EQ(held.error(), SignInError::keychain_unavailable);
  }
}

TEST(TokenCache, BrokenCredentialsLockGivesItsSentence) {
  AppState state(StartupValues{});
  { ASSERT_TRUE(lock_credentials(state).ok()); }
  break_by_unwinding([&] { return lock_credentials(state); });
  auto held = lock_credentials(state);
  ASSERT_FALSE(held.ok());
  EXPECT_EQ(held.error(), "Saved sign-in could not be stored.");
  // The failed result above is still alive here, so an answer to this call shows that an error
  // result does not keep the lock.
  EXPECT_FALSE(lock_credentials(state).ok()) << "released, not deadlocked";
}

}  // namespace
}  // namespace quorvane
