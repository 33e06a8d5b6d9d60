/*
 * Follows a token request through its stages: cache, keychain, refresh at the issuer, then storing
 * and caching the result. Faults are injected at each stage to check which sentence the caller
 * gets and what is left in the keychain and the cache. The restore tests build on the same path
 * and add the signed-in flag, the memo and the waking of pollers. Tests with several threads hold
 * the issuer's reply until the other threads are seen waiting, so their order does not depend on
 * delays.
 */
#include "src/signin/token_getter.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include "src/signin/token_cache.h"
#include "tests/support/break_lock.h"
#include "tests/support/eventually.h"
#include "tests/support/signin_fixture.h"
#include "tests/support/thread_state.h"

namespace quorvane {
namespace {

using namespace std::chrono_literals;
using testing::SignInFixture;

class TokenGetterTest : public SignInFixture {
 protected:
  // The base set-up has to run first because it creates the state that is changed here. Without
  // the flag, access_token would answer from the cache alone and these tests would not reach the
  // keychain.
  void SetUp() override {
    SignInFixture::SetUp();
    state->signed_in = true;
  }
  // Looks up at the current time, so an entry with a minute or less left reads as absent. Tests
  // that must tell a stale entry from an empty cache pass an earlier time themselves.
  std::optional<std::string> cached() { return cached_access_token(*state->token_cache, now()); }
  int refreshes() { return issuer.counters()["refresh"].get<int>(); }
};

TEST_F(TokenGetterTest, SavedTokenWithMoreThanAMinuteLeftIsCachedWithoutARequest) {
  // Far from the one-minute edge (tested on its own in token_cache_test): the clock keeps moving
  // while a busy machine runs this.
  save("at-saved", "rt-saved", 3600);
  auto token = access_token(*state);
  ASSERT_TRUE(token.ok());
  EXPECT_EQ(token->value_or(""), "at-saved");
  EXPECT_EQ(cached(), "at-saved");
  // Counts requests to the token endpoint, so zero shows that the saved token was used as it was.
  EXPECT_EQ(issuer.counters()["token"], 0);
}

TEST_F(TokenGetterTest, SavedTokenWithAMinuteLeftIsRefreshedStoredAndCached) {
  // Sixty seconds left fails the rule of more than sixty. A slow run only lowers the remainder, so
  // this side of the edge can be tested exactly.
  save("at-saved", "rt-saved", 60);
  auto token = access_token(*state);
  ASSERT_TRUE(token.ok());
  ASSERT_TRUE(token->has_value());
  auto counters = issuer.counters();
  EXPECT_EQ(counters["refresh"], 1);
  EXPECT_EQ(**token, counters["issuedAccess"][0]);
  EXPECT_EQ(cached(), **token);
  auto item = saved();
  ASSERT_TRUE(item);
  EXPECT_EQ(item->access_token, **token);
  EXPECT_EQ(item->refresh_token, counters["issuedRefresh"][0]);  // rotated by the issuer
  // A lower bound, because seconds may pass between storing the item and this check.
  EXPECT_GE(item->expires_at_unix, now() + 3590);
  // The form: the three pairs in order, to the token endpoint.
  EXPECT_EQ(counters["lastToken"]["names"],
            nlohmann::json({"grant_type", "refresh_token", "client_id"}));
  EXPECT_EQ(counters["lastToken"]["client_id"], testing::kClientId);
  // Cached now: the next call asks nobody.
  EXPECT_EQ(access_token(*state)->value_or(""), **token);
  // Still one after the second call, which was therefore answered from the cache.
  EXPECT_EQ(refreshes(), 1);
}

TEST_F(TokenGetterTest, ReplyWithoutRefreshTokenKeepsTheSavedOne) {
  issuer.control("oauth/config", {{"omitRefreshToken", true}});
  save("at-saved", "rt-saved", -10);
  auto token = access_token(*state);
  ASSERT_TRUE(token.ok() && token->has_value());
  // The new access token is written together with the old refresh token; dropping the latter would
  // leave the next refresh with nothing to send.
  EXPECT_EQ(saved()->refresh_token, "rt-saved");
  EXPECT_EQ(saved()->access_token, **token);
}

TEST_F(TokenGetterTest, InvalidGrantDeletesTheSavedSignInAndEmptiesTheCache) {
  // Ten seconds left is too little to be handed out, so the call goes on to the keychain while the
  // entry stays in the cache to be observed.
  cache_access_token(*state->token_cache, "at-stale", now() + 10);
  save("at-saved", "rt-unknown-to-issuer", -10);
  issuer.control("reset");  // forgets the grant: the issuer answers invalid_grant
  auto token = access_token(*state);
  ASSERT_FALSE(token.ok());
  EXPECT_EQ(token.error(), "Sign in again to continue.");
  EXPECT_FALSE(saved());
  // Looking up at time 0 puts the bound at 60, far below any current expiry. An entry left behind
  // would be returned, so nothing here means the cache is empty and not merely stale.
  EXPECT_FALSE(cached_access_token(*state->token_cache, 0));
  // Still signed in, but nothing saved any more: null, and no further request.
  auto next = access_token(*state);
  ASSERT_TRUE(next.ok());
  EXPECT_FALSE(next->has_value());
  EXPECT_TRUE(state->signed_in);
  // The one request is the refused refresh; the second call found nothing saved and sent none.
  EXPECT_EQ(issuer.counters()["token"], 1);
}

TEST_F(TokenGetterTest, InvalidGrantWhoseDeletionFailsKeepsEverything) {
  cache_access_token(*state->token_cache, "at-stale", now() + 10);
  save("at-saved", "rt-saved", -10);
  issuer.script({{{"status", 400}, {"body", {{"error", "invalid_grant"}}}}});
  // The refusal calls for deleting the saved item, and that is the step made to fail. The caller
  // then gets the keychain's sentence and not the request to sign in again.
  keychain->fail_delete = true;
  auto token = access_token(*state);
  ASSERT_FALSE(token.ok());
  EXPECT_EQ(token.error(), "Quorvane could not access the saved sign-in on this computer.");
  EXPECT_TRUE(saved());
  // Looks back 100 seconds: the bound is then about 40 seconds before the test began and the
  // expiry 10 after it, so the stale entry shows if it was kept. The cache is thus not emptied
  // when the deletion fails.
  EXPECT_EQ(cached_access_token(*state->token_cache, now() - 100), "at-stale");
}

TEST_F(TokenGetterTest, FailedRefreshesChangeNothingAndTheNextCallTriesAgain) {
  struct {
    const char* name;
    nlohmann::json reply;
    const char* sentence;
  } cases[] = {
      {"503",
       {{"status", 503}, {"body", "<html>busy</html>"}},
       "The saved sign-in could not be refreshed."},
      {"500 with an unknown error",
       {{"status", 500}, {"body", {{"error", "server_error"}}}},
       "The saved sign-in could not be refreshed."},
      {"access denied",
       {{"status", 400}, {"body", {{"error", "access_denied"}}}},
       "Sign-in was cancelled."},
      {"200 that breaks the rules",
       {{"status", 200}, {"body", {{"access_token", "a b"}, {"expires_in", 60}}}},
       "Sign-in could not be completed."},
      {"200 that is not JSON",
       {{"status", 200}, {"body", "ok"}},
       "Sign-in could not be completed."},
      {"slow reply past the client's time-out",
       {{"status", 200}, {"delayMs", 1500}, {"body", "{}"}},
       "The saved sign-in could not be refreshed."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    issuer.control("reset");
    // A new state brings an empty cache; the token obtained by the previous row's second call
    // would otherwise answer this row.
    state = make_state(issuer.url());
    state->signed_in = true;
    // Picks the time-out row by the start of its name, so renaming that row would silently give it
    // the ordinary client.
    if (std::string(c.name).rfind("slow", 0) == 0) {
      StartupValues values;
      // Configuration and keychain are copied out of the current state before it is replaced
      // below. Only the client differs: it gives up after 500 ms, while the reply takes 1500.
      values.oauth = state->oauth;
      values.http_agent = make_token_endpoint_client(std::chrono::milliseconds(500));
      values.keychain = state->keychain;
      values.token_cache = std::make_shared<TokenCache>();
      state = std::make_unique<AppState>(std::move(values));
      state->signed_in = true;
    }
    save("at-saved", "rt-saved", -10);
    // Keeps a copy of the stored text itself, so that even a rewrite with equal fields in another
    // form would be noticed.
    const std::string before = *keychain->item(kCredentialService, kCredentialAccount);
    // One scripted reply only: the first refresh gets it and the second is answered normally.
    // Naming json::array keeps the braces from being read as a copy of the single object.
    issuer.script(nlohmann::json::array({c.reply}));
    auto token = access_token(*state);
    ASSERT_FALSE(token.ok());
    EXPECT_EQ(token.error(), c.sentence);
    EXPECT_EQ(keychain->item(kCredentialService, kCredentialAccount), before);
    // Time 0 would reveal any entry, so the failed refresh left nothing in the cache.
    EXPECT_FALSE(cached_access_token(*state->token_cache, 0));

    auto again = access_token(*state);
    ASSERT_TRUE(again.ok());
    EXPECT_TRUE(again->has_value());
    // The failed refresh and the repeated one: a failure is not remembered and does not block the
    // next attempt.
    EXPECT_EQ(refreshes(), 2);
  }
}

TEST_F(TokenGetterTest, KeychainFaultsGiveTheKeychainSentence) {
  save("at-saved", "rt-saved", -10);
  keychain->fail_find = true;
  auto unreadable = access_token(*state);
  ASSERT_FALSE(unreadable.ok());
  EXPECT_EQ(unreadable.error(), "Quorvane could not access the saved sign-in on this computer.");
  // If the keychain cannot be read there is no refresh token to send, so the issuer is not asked.
  EXPECT_EQ(refreshes(), 0);

  keychain->fail_find = false;
  // Reading works again and the refresh goes through, but its result cannot be stored. The call
  // fails, the old item stays and the new token is not cached either, so the cache does not get
  // ahead of the keychain.
  keychain->fail_store = true;
  auto unsaved = access_token(*state);
  ASSERT_FALSE(unsaved.ok());
  EXPECT_EQ(unsaved.error(), "Quorvane could not access the saved sign-in on this computer.");
  EXPECT_EQ(refreshes(), 1);
  EXPECT_EQ(saved()->access_token, "at-saved");
  EXPECT_FALSE(cached_access_token(*state->token_cache, 0));
}

TEST_F(TokenGetterTest, BrokenRefreshLockGivesTheKeychainSentence) {
  save("at-saved", "rt-saved", -10);
  // Leaves the refresh lock broken by throwing while it is held; the saved token is expired, so
  // the call below needs that lock.
  testing::break_by_unwinding([&] { return lock_token_refresh(*state->token_cache); });
  auto token = access_token(*state);
  ASSERT_FALSE(token.ok());
  EXPECT_EQ(token.error(), "Quorvane could not access the saved sign-in on this computer.");
}

TEST_F(TokenGetterTest, SignedOutAnswersOnlyFromTheCache) {
  state->signed_in = false;
  // Good for an hour, so the missing token below can only be due to the signed-in flag.
  save("at-saved", "rt-saved", 3600);
  auto none = access_token(*state);
  ASSERT_TRUE(none.ok());
  EXPECT_FALSE(none->has_value());
  EXPECT_EQ(keychain->finds, 0) << "signed out, the keychain is not read";

  cache_access_token(*state->token_cache, "at-cached", now() + 3600);
  EXPECT_EQ(access_token(*state)->value_or(""), "at-cached");
}

TEST_F(TokenGetterTest, WithoutConfigurationTheAnswerIsAlwaysNull) {
  state = make_state(issuer.url(), /*with_oauth=*/false);
  state->signed_in = true;
  // A usable entry is in the cache and still not returned: the missing configuration outweighs it.
  cache_access_token(*state->token_cache, "at-cached", now() + 3600);
  auto token = access_token(*state);
  ASSERT_TRUE(token.ok());
  EXPECT_FALSE(token->has_value());
}

TEST_F(TokenGetterTest, NoSavedSignInClearsTheCache) {
  cache_access_token(*state->token_cache, "at-stale", now() + 30);
  // Calls the step beneath access_token directly, without the signed-in flag. Thirty seconds left
  // is too little for the cache to answer, so the keychain is read, holds nothing, and the entry
  // is removed.
  auto token = usable_access_token(*state->token_cache, state->keychain.get(), *state->http_agent,
                                   *state->oauth);
  ASSERT_TRUE(token.ok());
  EXPECT_FALSE(token->has_value());
  EXPECT_FALSE(cached_access_token(*state->token_cache, 0));
}

// Derives from the plain fixture and not from TokenGetterTest, which sets signed_in beforehand;
// here the restore itself has to set it.
class RestoreTest : public SignInFixture {
 protected:
  AutomaticRestore memo() { return state->automatic_restore.get(); }
};

TEST_F(RestoreTest, OutcomesOfTheTokenGetter) {
  struct {
    const char* name;
    // Runs after the row's new keychain and state are in place, because it writes to both the
    // keychain and the issuer's script.
    std::function<void(RestoreTest&)> arrange;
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
    keychain = std::make_shared<MemoryKeychain>();
    // The memo belongs to the state, so reusing one would repeat the previous row's outcome.
    state = make_state(issuer.url());
    c.arrange(*this);
    const auto wakes = poll_generation();
    EXPECT_EQ(restore_saved_sign_in(*state), c.expected);
    EXPECT_EQ(state->signed_in.load(), c.expected);
    // A successful restore advances the generation by one; a failed one leaves it unchanged.
    EXPECT_EQ(poll_generation(), wakes + (c.expected ? 1 : 0));
    EXPECT_TRUE(memo().attempted);
    EXPECT_EQ(memo().succeeded, c.expected);

    // Remembered for the rest of the run: the keychain is not asked again.
    const int finds = keychain->finds;
    // Lifts the fault so that a second read would succeed in the row where the keychain refuses;
    // false must therefore come from the memo.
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
  // The earlier success left no token in the cache, so this call tries the refresh again and fails
  // with its sentence.
  auto token = access_token(*state);
  ASSERT_FALSE(token.ok());
  EXPECT_EQ(token.error(), "The saved sign-in could not be refreshed.");
}

TEST_F(RestoreTest, WithoutConfigurationASavedSignInAloneCounts) {
  state = make_state(issuer.url(), /*with_oauth=*/false);
  save("at", "rt", -100000);
  EXPECT_TRUE(restore_saved_sign_in(*state));
  EXPECT_TRUE(state->signed_in);
  EXPECT_EQ(issuer.counters()["token"], 0);

  // The first state would answer from its memo, so the keychain fault needs a new one to be
  // noticed.
  state = make_state(issuer.url(), /*with_oauth=*/false);
  keychain->fail_find = true;
  EXPECT_FALSE(restore_saved_sign_in(*state));
}

TEST_F(RestoreTest, AutomaticSignInOffMakesNoRestore) {
  save("at", "rt", 3600);
  // Set before the state is shared: through a shared_ptr converted from a unique_ptr, GCC 12's
  // optimiser sees the store on the null branch and reports a false stringop-overflow.
  std::unique_ptr<AppState> owned = make_state(issuer.url());
  owned->automatic_sign_in = false;
  std::shared_ptr<AppState> shared = std::move(owned);
  // Both ways in are tried, the start-up one and the direct call; with the switch off, neither
  // marks an attempt nor reads the keychain.
  start_saved_sign_in_restore(shared);
  EXPECT_FALSE(restore_saved_sign_in(*shared));
  EXPECT_FALSE(shared->automatic_restore.get().attempted);
  EXPECT_EQ(keychain->finds, 0);
}

// The restore begun at start-up is still on its way when the page asks: the page gets its
// outcome, not the "not signed in" of a memo still being filled, and there is one restore.
TEST_F(RestoreTest, ACallWhileTheRestoreRunsWaitsForItsOutcome) {
  save("at", "rt", -5);
  // The issuer holds the restore's refresh until the call below is waiting for its outcome.
  issuer.script({{{"held", true}}});
  std::shared_ptr<AppState> shared = make_state(issuer.url());
  start_saved_sign_in_restore(shared);
  ASSERT_TRUE(testing::eventually([&] { return issuer.counters()["refresh"] != 0; }));
  // Zero means that the thread has not yet stored its id.
  std::atomic<pid_t> caller{0};
  auto call = std::async(std::launch::async, [&] {
    caller = ::gettid();
    return restore_saved_sign_in(*shared);
  });
  // A call that has already returned ends the wait too, so a wrong early answer fails the checks
  // below at once and not by running out of time.
  ASSERT_TRUE(testing::eventually([&] {
    return call.wait_for(0s) == std::future_status::ready ||
           (caller != 0 && testing::thread_is_asleep(caller));
  }));
  // Released only now, because a call arriving after the restore had finished would merely read
  // the memo and leave the waiting untested.
  issuer.release();
  EXPECT_TRUE(call.get());
  EXPECT_TRUE(shared->signed_in);
  // One refresh for both: the waiting call takes over the running restore's outcome and does not
  // start its own.
  EXPECT_EQ(issuer.counters()["refresh"], 1);
  EXPECT_TRUE(cached_access_token(*shared->token_cache, now()).has_value());
}

TEST_F(RestoreTest, TurnedOffWhileTheRestoreRuns) {
  save("at", "rt", -5);
  // The issuer holds its answer until the switch is off.
  issuer.script({{{"held", true}}});
  // Needs its own thread, since the restore blocks on the held reply while this thread flips the
  // switch.
  auto restore = std::async(std::launch::async, [&] { return restore_saved_sign_in(*state); });
  // Wait until the refresh request is at the issuer, then turn automatic sign-in off.
  ASSERT_TRUE(testing::eventually([&] { return issuer.counters()["refresh"] != 0; }));
  state->automatic_sign_in = false;
  // Meanwhile another desktop_config answers at once: automatic sign-in is off.
  EXPECT_FALSE(restore_saved_sign_in(*state));
  // Read before the release, so that a wake-up caused by the finishing restore would show as a
  // difference.
  const auto wakes = poll_generation();
  issuer.release();
  // The switch is looked at again after the refresh, so a restore that was allowed to start can
  // still end as not signed in.
  EXPECT_FALSE(restore.get());
  EXPECT_FALSE(state->signed_in);
  EXPECT_EQ(poll_generation(), wakes);
  EXPECT_TRUE(memo().attempted);
  EXPECT_FALSE(memo().succeeded);
  // Must be cleared even on this path, or later calls could go on waiting for a restore that has
  // ended.
  EXPECT_FALSE(memo().running);
  // What the refresh obtained stays.
  EXPECT_TRUE(cached_access_token(*state->token_cache, now()).has_value());
}

using ConcurrentAccessTokenTest = testing::SignInFixture;

// Callers that arrive while a refresh runs wait for it and reuse its token.
TEST_F(ConcurrentAccessTokenTest, SimultaneousCallsCauseOneRefresh) {
  state->signed_in = true;
  save("at-expired", "rt-saved", -100);
  // The issuer holds the first refresh until every caller is waiting (for it, or for a reply of
  // its own).
  issuer.script({{{"held", true}}});

  constexpr int kCallers = 6;
  std::vector<std::future<Result<std::optional<std::string>, std::string>>> calls;
  // Created at full size because atomics can be neither copied nor moved, which rules out
  // push_back. The elements start at zero, meaning not yet running.
  std::vector<std::atomic<pid_t>> callers(kCallers);
  for (int i = 0; i < kCallers; ++i) {
    // The index is captured by value; by reference, a thread could read it after the loop has
    // moved on.
    calls.push_back(std::async(std::launch::async, [&, i] {
      callers[i] = ::gettid();
      return access_token(*state);
    }));
  }
  // Holds when each caller is asleep or finished and a refresh has reached the issuer. A caller
  // that wrongly sends its own refresh sleeps as well, so the wait still ends and the count below
  // exposes it.
  ASSERT_TRUE(testing::eventually([&] {
    for (int i = 0; i < kCallers; ++i) {
      const bool waiting = callers[i] != 0 && testing::thread_is_asleep(callers[i]);
      if (!waiting && calls[i].wait_for(0s) != std::future_status::ready) return false;
    }
    return issuer.counters()["refresh"] != 0;
  }));
  issuer.release();
  std::vector<std::string> tokens;
  for (auto& call : calls) {
    auto token = call.get();
    ASSERT_TRUE(token.ok()) << token.error();
    ASSERT_TRUE(token->has_value());
    tokens.push_back(**token);
  }
  auto counters = issuer.counters();
  EXPECT_EQ(counters["refresh"], 1);
  // The callers that waited must get the token of that one refresh, the first the issuer gave out.
  for (const auto& token : tokens) EXPECT_EQ(token, counters["issuedAccess"][0]);
  EXPECT_EQ(saved()->access_token, tokens[0]);
}

}  // namespace
}  // namespace quorvane
