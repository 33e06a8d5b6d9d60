/*
 * Checks when poller_access_token hands out a token. A valid cached token serves even while signed
 * out; an empty or expired cache gives nothing, unless the user is signed in and sign-in is
 * configured.
 */
#include <gtest/gtest.h>

#include <memory>

#include "src/notifications/notification_poller.h"
#include "src/signin/token_cache.h"
#include "src/signin/unix_clock.h"

namespace quorvane {
namespace {

// With oauth false the state's oauth pointer stays null, which is how unconfigured sign-in looks
// to the poller.
std::shared_ptr<AppState> state_with(std::shared_ptr<TokenCache> cache, bool oauth) {
  StartupValues values;
  values.token_cache = std::move(cache);
  if (oauth) values.oauth = std::make_shared<OAuthConfig>(OAuthConfig{"http://127.0.0.1:9", "id"});
  return std::make_shared<AppState>(std::move(values));
}

TEST(PollerAccessTokenTest, UsesTheCacheAndNeverRefreshesWhileSignedOut) {
  const std::uint64_t now = *unix_now();
  auto cache = std::make_shared<TokenCache>();
  auto state = state_with(cache, /*oauth=*/true);

  EXPECT_EQ(poller_access_token(*state), std::nullopt);

  cache_access_token(*cache, "fresh", now + 3600);
  EXPECT_EQ(poller_access_token(*state), "fresh");  // signed out, a valid cached token serves

  // Expired ten seconds ago. Sign-in is configured here, so being signed out is what rules out a
  // refresh.
  cache_access_token(*cache, "stale", now - 10);
  EXPECT_EQ(poller_access_token(*state), std::nullopt);

  // Signed in without sign-in configured: nothing to refresh with.
  auto unconfigured = state_with(cache, /*oauth=*/false);
  unconfigured->signed_in = true;
  EXPECT_EQ(poller_access_token(*unconfigured), std::nullopt);
}

}  // namespace
}  // namespace quorvane
