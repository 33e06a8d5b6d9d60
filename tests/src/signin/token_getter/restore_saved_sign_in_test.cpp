/*
 * Exercises the automatic restore of a saved sign-in: whether it counts as signed in, what it
 * remembers and whom it wakes. Each scenario prepares the in-memory keychain and the scripted
 * issuer, runs the restore on an application state, then reads the signed-in flag, the memo and
 * the poll generation. The memo lives in the state, so a scenario that needs a new attempt needs a
 * new state.
 */
#include <future>
#include <thread>

#include "src/signin/token_getter.h"
#include "tests/src/signin/support/signin_fixture.h"
#include "tests/support/eventually.h"

namespace quorvane {
namespace {

using testing::SignInFixture;

class RestoreTest : public SignInFixture {
 protected:
  // Returns a snapshot by value, so each check calls it again to see the current memo.
  AutomaticRestore memo() { return state->automatic_restore.get(); }
};

TEST_F(RestoreTest, OutcomesOfTheTokenGetter) {
  struct {
    const char* name;
    std::function<void(RestoreTest&)> arrange;
    // False is expected when no saved sign-in can be read or the issuer answers invalid_grant.
    // Other refresh failures, such as a 503, a malformed reply or access_denied, still count as
    // signed in.
    bool expected;
  } cases[] = {
      {"usable saved token", [](RestoreTest& t) { t.save("at", "rt", 3600); }, true},
      {"expired token refreshed", [](RestoreTest& t) { t.save("at", "rt", -5); }, true},
      {"nothing saved", [](RestoreTest&) {}, false},
      {"keychain refuses",
       [](RestoreTest& t) {
         t.save("at", "rt", 3600);
         t.keychain->fail_find = true;
       },
       false},
      {"grant rejected",
       [](RestoreTest& t) {
         t.save("at", "rt", -5);
         t.issuer.script({{{"status", 400}, {"body", {{"error", "invalid_grant"}}}}});
       },
       false},
      {"issuer answers 503",
       [](RestoreTest& t) {
         t.save("at", "rt", -5);
         t.issuer.script({{{"status", 503}}});
       },
       true},
      {"refresh reply breaks the rules",
       [](RestoreTest& t) {
         t.save("at", "rt", -5);
         t.issuer.script({{{"status", 200}, {"body", "[]"}}});
       },
       true},
      {"issuer answers access_denied",
       [](RestoreTest& t) {
         t.save("at", "rt", -5);
         t.issuer.script({{{"status", 400}, {"body", {{"error", "access_denied"}}}}});
       },
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    issuer.control("reset");
    // A new keychain drops the previous row's item, fault switches and find counter. The state is
    // rebuilt too, because its memo would otherwise answer for the row before.
    keychain = std::make_shared<MemoryKeychain>();
    use_credential_keychain(keychain);
    state = make_state(issuer.url());
    c.arrange(*this);
    // Taken after arrange and just before the call, so that the difference below is due to the
    // restore alone.
    const auto wakes = poll_generation();
    EXPECT_EQ(restore_saved_sign_in(*state), c.expected);
    EXPECT_EQ(state->signed_in.load(), c.expected);
    // Pollers are woken once when the restore succeeds and not at all when it fails.
    EXPECT_EQ(poll_generation(), wakes + (c.expected ? 1 : 0));
    EXPECT_TRUE(memo().attempted);
    EXPECT_EQ(memo().succeeded, c.expected);

    // Remembered for the rest of the run: the keychain is not asked again.
    const int finds = keychain->finds;
    // With the fault lifted, the row where the keychain refuses holds a token good for an hour. A
    // second keychain read would now give true, so a repeated false has to come from the memo.
    keychain->fail_find = false;
    EXPECT_EQ(restore_saved_sign_in(*state), c.expected);
    EXPECT_EQ(keychain->finds, finds);
  }
}

TEST_F(RestoreTest, NetworkDownCountsAsSignedInAndALaterCallRefreshes) {
  state = make_state(testing::unreachable_issuer());
  save("at", "rt", -5);
  EXPECT_TRUE(restore_saved_sign_in(*state));
  EXPECT_TRUE(state->signed_in);
  // Being signed in does not promise a token: this call attempts the refresh itself and reports
  // its failure.
  auto token = access_token(*state);
  ASSERT_FALSE(token.ok());
  EXPECT_EQ(token.error(), "The saved sign-in could not be refreshed.");
}

TEST_F(RestoreTest, WithoutConfigurationASavedSignInAloneCounts) {
  state = make_state(issuer.url(), /*with_oauth=*/false);
  // Expired long ago, yet enough: without OAuth configuration there is nothing to refresh with, so
  // only the item's presence matters.
  save("at", "rt", -100000);
  EXPECT_TRUE(restore_saved_sign_in(*state));
  EXPECT_TRUE(state->signed_in);
  EXPECT_EQ(issuer.counters()["token"], 0);

  // A new state is needed because the first one remembers its success and would not read the
  // keychain.
  state = make_state(issuer.url(), /*with_oauth=*/false);
  keychain->fail_find = true;
  EXPECT_FALSE(restore_saved_sign_in(*state));
}

TEST_F(RestoreTest, AutomaticSignInOffMakesNoRestore) {
  save("at", "rt", 3600);
  state->automatic_sign_in = false;
  EXPECT_FALSE(restore_saved_sign_in(*state));
  // Being switched off is not recorded as an attempt.
  EXPECT_FALSE(memo().attempted);
  EXPECT_EQ(keychain->finds, 0);
}

TEST_F(RestoreTest, TurnedOffWhileTheRestoreRuns) {
  save("at", "rt", -5);
  // The issuer holds its answer long enough for a busy machine to act meanwhile.
  issuer.script({{{"delayMs", 5000}}});
  // The async policy forces a separate thread; a deferred task would not start until get() and the
  // wait below would never see a refresh.
  auto restore = std::async(std::launch::async, [&] { return restore_saved_sign_in(*state); });
  // Wait until the refresh request is at the issuer, then turn automatic sign-in off.
  ASSERT_TRUE(testing::eventually([&] { return issuer.counters()["refresh"] != 0; }));
  // Meanwhile another desktop_config gets the memo's answer at once.
  EXPECT_FALSE(restore_saved_sign_in(*state));
  state->automatic_sign_in = false;
  const auto wakes = poll_generation();
  // The refresh itself succeeds, but the switch is off by the time it ends, so the restore reports
  // false and leaves the flag and the pollers alone.
  EXPECT_FALSE(restore.get());
  EXPECT_FALSE(state->signed_in);
  EXPECT_EQ(poll_generation(), wakes);
  EXPECT_TRUE(memo().attempted);
  EXPECT_FALSE(memo().succeeded);
  // What the refresh obtained stays.
  EXPECT_TRUE(cached_access_token(*state->token_cache, now()).has_value());
}

}  // namespace
}  // namespace quorvane
