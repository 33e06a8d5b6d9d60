/*
 * Tests the commands sign_in, sign_in_browser, switch_organization and sign_out, and the restore
 * of a saved sign-in. sign_in tries what is saved and turns to the browser when that cannot be
 * used, except when the keychain refuses access, which it reports as an outcome. The four commands
 * share one sign-in lock, so a second one is turned away at once. sign_out revokes at the issuer,
 * deletes the item and only then clears the state in memory; the tests fill that state beforehand
 * to see what is cleared or kept.
 */
#include "src/signin/sign_in_commands.h"

#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>

#include "src/signin/token_cache.h"
#include "src/signin/token_getter.h"
#include "tests/support/break_lock.h"
#include "tests/support/browser_fixture.h"
#include "tests/support/eventually.h"
#include "tests/support/loopback_http_server.h"

namespace quorvane {
namespace {

using Mode = testing::FollowingBrowser::Mode;

const std::string kWorkspace = "b1b2c3d4-0000-4000-8000-00000000000b";

// A missing file reads as an empty string, which cannot be mistaken for the marker's text.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class SignInCommandsTest : public testing::BrowserFixture {
 public:
  void SetUp() override {
    BrowserFixture::SetUp();
    // A marker left on disk by an earlier test would spoil the checks on whether sign-out wrote
    // one.
    std::filesystem::remove(state->automatic_sign_in_path);
  }
  AutomaticRestore memo() { return state->automatic_restore.get(); }
};

TEST_F(SignInCommandsTest, SignInRestoresAUsableSavedSignInWithoutTheBrowser) {
  // The access token has an hour left, so the saved sign-in can be used as it is.
  save("at-saved", "rt-saved", 3600);
  auto result = sign_in(*state);
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(write_sign_in_reply(*result), R"({"outcome":"restored","message":null})");
  EXPECT_TRUE(state->signed_in);
  EXPECT_EQ(poll_generation(), 1u);
  EXPECT_TRUE(browser->opened().empty());
}

TEST_F(SignInCommandsTest, SignInFallsBackToTheBrowserWhenTheSavedOneCannotBeUsed) {
  struct {
    const char* name;
    std::function<void(SignInCommandsTest&)> arrange;
    // True only where the issuer rejected the grant. A 503 says nothing about the saved token, so
    // the item has to stay until the browser sign-in replaces it.
    bool item_deleted_by_getter;
  } cases[] = {
      {"nothing saved", [](auto&) {}, false},
      {"grant rejected",
       [](auto& t) {
         // An expiry 10 seconds in the past forces a refresh, and that request takes the one
         // scripted reply; the code exchange of the browser sign-in is then answered normally.
         t.save("at-saved", "rt-saved", -10);
         t.issuer.script({{{"status", 400}, {"body", {{"error", "invalid_grant"}}}}});
       },
       true},
      {"token endpoint fails",
       [](auto& t) {
         t.save("at-saved", "rt-saved", -10);
         t.issuer.script({{{"status", 503}}});
       },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    issuer.control("reset");
    keychain = std::make_shared<MemoryKeychain>();
    // Built after the keychain is replaced, so that the state uses the new one and starts signed
    // out.
    state = make_state(issuer.url());
    c.arrange(*this);
    auto result = sign_in(*state);
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(write_sign_in_reply(*result), R"({"outcome":"browser","message":null})");
    EXPECT_TRUE(state->signed_in);
    // back() picks the token issued last, the one from the browser sign-in's exchange.
    EXPECT_EQ(saved()->access_token, issuer.counters()["issuedAccess"].back());
    EXPECT_EQ(keychain->deletes, c.item_deleted_by_getter ? 1 : 0);
  }
}

TEST_F(SignInCommandsTest, KeychainRefusalIsAnsweredWithoutTheBrowser) {
  save("at-saved", "rt-saved", -10);
  keychain->fail_find = true;
  auto result = sign_in(*state);
  // The refusal is a normal reply with a message, not an error, so the caller can offer the
  // browser next.
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(
      write_sign_in_reply(*result),
      R"({"outcome":"credential_access_denied","message":"Quorvane could not access the saved sign-in on this computer."})");
  EXPECT_FALSE(state->signed_in);
  EXPECT_TRUE(browser->opened().empty());

  // The browser sign-in offered next does open the browser.
  ASSERT_TRUE(sign_in_browser(*state).ok());
  // fail_find is still set here, so the browser sign-in succeeds without a readable saved item.
  EXPECT_EQ(browser->opened().size(), 1u);
  EXPECT_TRUE(state->signed_in);
}

TEST_F(SignInCommandsTest, BrowserCommandsSetTheFlagOnlyOnSuccess) {
  // Both commands have the same signature and must treat the flag alike, so one loop covers them;
  // each half gets a new state whose flag starts false.
  for (auto command : {sign_in_browser, switch_organization}) {
    state = make_state(issuer.url());
    browser->set_mode(Mode::follow);
    ASSERT_TRUE(command(*state).ok());
    EXPECT_TRUE(state->signed_in);

    state = make_state(issuer.url());
    browser->set_mode(Mode::refuse);
    auto failed = command(*state);
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error(), "The browser could not be opened.");
    EXPECT_FALSE(state->signed_in);
  }
}

TEST_F(SignInCommandsTest, WithoutConfigurationTheSignInCommandsRefuse) {
  state = make_state(issuer.url(), /*with_oauth=*/false);
  EXPECT_EQ(sign_in(*state).error(), "Sign-in is not configured.");
  EXPECT_EQ(sign_in_browser(*state).error(), "Sign-in is not configured.");
  EXPECT_EQ(switch_organization(*state).error(), "Sign-in is not configured.");
  // The lock was released each time.
  EXPECT_TRUE(try_lock_sign_in(*state).ok());
}

TEST_F(SignInCommandsTest, OnlyOneCommandAtATime) {
  // A browser that ignores the address keeps the sign-in waiting for its callback with the lock
  // held.
  browser->set_mode(Mode::ignore);
  // std::launch::async forces a thread; a deferred call would not run before get(), and the wait
  // below would fail. If an ASSERT leaves the test early, the future's destructor still blocks
  // until the sign-in ends.
  auto waiting = std::async(std::launch::async, [&] { return sign_in_browser(*state); });
  // An opened address shows that the other thread already holds the lock, so the refusals below do
  // not depend on timing.
  ASSERT_TRUE(testing::eventually([&] { return !browser->opened().empty(); }));

  EXPECT_EQ(sign_in(*state).error(), "Sign-in is already in progress.");
  EXPECT_EQ(sign_in_browser(*state).error(), "Sign-in is already in progress.");
  EXPECT_EQ(switch_organization(*state).error(), "Sign-in is already in progress.");
  EXPECT_EQ(sign_out(*state).error(), "Sign-in is already in progress.");

  // The waiting sign-in goes on and completes once the user gets through.
  browser->visit(browser->opened()[0]);
  auto done = waiting.get();
  ASSERT_TRUE(done.ok()) << done.error();
  EXPECT_TRUE(state->signed_in);
  EXPECT_TRUE(saved());
}

TEST_F(SignInCommandsTest, BrokenSignInLockRefusesEveryCommand) {
  // A broken lock is told apart from one that is merely held: the commands answer that sign-in
  // could not be completed, not that it is in progress.
  testing::break_by_unwinding([&] { return state->sign_in_lock.lock(); });
  EXPECT_EQ(sign_in(*state).error(), "Sign-in could not be completed.");
  EXPECT_EQ(sign_in_browser(*state).error(), "Sign-in could not be completed.");
  EXPECT_EQ(switch_organization(*state).error(), "Sign-in could not be completed.");
  EXPECT_EQ(sign_out(*state).error(), "Sign-in could not be completed.");
  EXPECT_TRUE(browser->opened().empty());
}

TEST_F(SignInCommandsTest, SignOutTable) {
  struct {
    const char* name;
    bool saved;
    bool configured;
    nlohmann::json revoke_status;  // the issuer's answer, or "hang"
    bool issuer_reachable;
    const char* outcome;
    // Requests that reached the issuer: 0 when it is unreachable or nothing was sent, but 1 when
    // it hangs, since the request arrived even though no answer came.
    int revocations;
  } cases[] = {
      {"revoked with 200", true, true, 200, true, R"({"revocation":"revoked"})", 1},
      {"revoked with 204", true, true, 204, true, R"({"revocation":"revoked"})", 1},
      {"refused with 400", true, true, 400, true, R"({"revocation":"unavailable"})", 1},
      {"issuer unreachable", true, true, 200, false, R"({"revocation":"unavailable"})", 0},
      {"issuer never answers", true, true, "hang", true, R"({"revocation":"unavailable"})", 1},
      {"no configuration", true, false, 200, true, R"({"revocation":"unavailable"})", 0},
      {"nothing saved", false, true, 200, true, R"({"revocation":"absent"})", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    issuer.control("reset");
    issuer.control("oauth/config", {{"revokeStatus", c.revoke_status}});
    keychain = std::make_shared<MemoryKeychain>();
    state =
        make_state(c.issuer_reachable ? issuer.url() : testing::unreachable_issuer(), c.configured);
    if (c.revoke_status == "hang") {
      // The same state with a client whose time-out the test can wait for.
      StartupValues values;
      // The old state's parts are taken over before it is replaced. The token cache is new, and
      // the access token is cached further down, so it lands in this state.
      values.oauth = state->oauth;
      values.http_agent = make_token_endpoint_client(std::chrono::milliseconds(500));
      values.keychain = state->keychain;
      values.token_cache = std::make_shared<TokenCache>();
      values.automatic_sign_in_path = state->automatic_sign_in_path;
      state = std::make_unique<AppState>(std::move(values));
    }
    if (c.saved) save("at-saved", "rt-saved", 3600);
    cache_access_token(*state->token_cache, "at-saved", now() + 3600);
    // What sign-out should reset is given another value first; on a fresh state the checks below
    // would prove nothing.
    state->signed_in = true;
    state->automatic_sign_in = true;
    state->automatic_restore.set({true, true});
    state->workspace_id.set(kWorkspace);
    const auto wakes = poll_generation();

    auto result = sign_out(*state);
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(write_sign_out_reply(*result), c.outcome);
    auto counters = issuer.counters();
    EXPECT_EQ(counters["revoke"], c.revocations);
    // Rows without a request have no recorded entry to index.
    if (c.revocations) {
      EXPECT_EQ(counters["revoked"][0]["token"], "rt-saved");
      EXPECT_EQ(counters["revoked"][0]["names"],
                nlohmann::json({"token", "token_type_hint", "client_id"}));
      EXPECT_EQ(counters["revoked"][0]["token_type_hint"], "refresh_token");
    }
    EXPECT_FALSE(saved());
    // Asking at time 0 rules out expiry as the reason: the token was cached until an hour from
    // now, so an empty answer means it was removed.
    EXPECT_FALSE(cached_access_token(*state->token_cache, 0));
    EXPECT_FALSE(state->signed_in);
    EXPECT_FALSE(state->automatic_sign_in);
    EXPECT_FALSE(memo().attempted);
    EXPECT_FALSE(memo().succeeded);
    EXPECT_FALSE(state->workspace_id.get());
    EXPECT_EQ(poll_generation(), wakes + 1);
    EXPECT_EQ(read_file(state->automatic_sign_in_path), "disabled\n");
    EXPECT_TRUE(try_lock_sign_in(*state).ok());
  }
}

// The issuer accepted the revocation; a body cut short after its head changes nothing.
TEST_F(SignInCommandsTest, SignOutCountsAnAcceptedRevocationWithABrokenBodyAsRevoked) {
  testing::LoopbackHttpServer accepting_issuer([](const auto&, auto& out) {
    // The head promises 100 bytes, one arrives and the connection closes, so reading the body
    // fails after the status 200 is known.
    out.write("HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\n{");
  });
  state = make_state(accepting_issuer.base_url());
  save("at-saved", "rt-saved", 3600);
  state->signed_in = true;

  auto result = sign_out(*state);
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(write_sign_out_reply(*result), R"({"revocation":"revoked"})");
  auto requests = accepting_issuer.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].target, "/oauth/token/revoke");
  EXPECT_FALSE(saved());
}

TEST_F(SignInCommandsTest, SignOutThatCannotReachTheKeychainClearsNothing) {
  struct {
    const char* name;
    std::function<void(SignInCommandsTest&)> arrange;
    const char* sentence;
    // 1 only where the deletion fails, because the revocation comes before it; the other faults
    // stop sign-out before anything is sent.
    int revocations;
  } cases[] = {
      {"unreadable", [](auto& t) { t.keychain->fail_find = true; },
       "Quorvane could not access the saved sign-in on this computer.", 0},
      {"deletion fails after the revocation", [](auto& t) { t.keychain->fail_delete = true; },
       "Quorvane could not access the saved sign-in on this computer.", 1},
      {"broken refresh lock",
       [](auto& t) {
         // Sign-out needs the token refresh lock as well as its own, and reports a broken one with
         // the keychain sentence.
         testing::break_by_unwinding([&] { return lock_token_refresh(*t.state->token_cache); });
       },
       "Quorvane could not access the saved sign-in on this computer.", 0},
      {"broken credentials lock",
       [](auto& t) {
         testing::break_by_unwinding([&] { return t.state->credentials_lock.lock(); });
       },
       "Saved sign-in could not be stored.", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    issuer.control("reset");
    keychain = std::make_shared<MemoryKeychain>();
    state = make_state(issuer.url());
    save("at-saved", "rt-saved", 3600);
    cache_access_token(*state->token_cache, "at-saved", now() + 3600);
    state->signed_in = true;
    state->automatic_restore.set({true, true});
    state->workspace_id.set(kWorkspace);
    // The fault comes last, so that it does not hit the save and the caching above.
    c.arrange(*this);

    auto result = sign_out(*state);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), c.sentence);
    EXPECT_EQ(issuer.counters()["revoke"], c.revocations);
    // item() still answers while fail_find is set, so this check also works in the unreadable row.
    EXPECT_TRUE(keychain->item(kCredentialService, kCredentialAccount));
    // Memory has to keep matching the item left in the keychain, even in the row where the issuer
    // has already accepted the revocation.
    EXPECT_EQ(cached_access_token(*state->token_cache, now()), "at-saved");
    EXPECT_TRUE(state->signed_in);
    EXPECT_TRUE(state->automatic_sign_in);
    EXPECT_TRUE(memo().succeeded);
    EXPECT_EQ(state->workspace_id.get(), kWorkspace);
    EXPECT_EQ(poll_generation(), 0u);
    EXPECT_FALSE(std::filesystem::exists(state->automatic_sign_in_path));
  }
}

TEST_F(SignInCommandsTest, MarkerWriteFailureIsOnlyReportedOnStandardError) {
  auto blocked = std::filesystem::path(::testing::TempDir()) / "signin-not-a-directory";
  // A regular file stands where the marker's directory would be, so nothing can be created below
  // it.
  std::ofstream(blocked) << "x";
  StartupValues values;
  values.oauth = state->oauth;
  values.http_agent = state->http_agent;
  values.keychain = state->keychain;
  values.token_cache = std::make_shared<TokenCache>();
  values.automatic_sign_in_path = blocked / "automatic-sign-in";
  values.automatic_sign_in = true;
  state = std::make_unique<AppState>(std::move(values));
  save("at-saved", "rt-saved", 3600);
  state->signed_in = true;

  ::testing::internal::CaptureStderr();
  auto result = sign_out(*state);
  // This call also ends the capture, so it comes before the ASSERT that may leave the test.
  std::string err = ::testing::internal::GetCapturedStderr();
  // The revocation and the deletion have already succeeded, so a marker that cannot be written
  // does not turn the sign-out into a failure.
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(write_sign_out_reply(*result), R"({"revocation":"revoked"})");
  EXPECT_EQ(err, "Quorvane desktop automatic sign-in: Automatic sign-in could not be saved.\n");
  EXPECT_FALSE(state->signed_in);
  EXPECT_FALSE(state->automatic_sign_in);
  std::filesystem::remove(blocked);
}

TEST_F(SignInCommandsTest, AfterSignOutTheRestoreRunsAgainOnceTurnedOn) {
  save("at-saved", "rt-saved", 3600);
  EXPECT_TRUE(restore_saved_sign_in(*state));
  ASSERT_TRUE(sign_out(*state).ok());
  EXPECT_FALSE(restore_saved_sign_in(*state)) << "automatic sign-in is off after sign-out";
  // A restore turned away because the setting is off is not recorded as an attempt, which leaves a
  // later one free to run.
  EXPECT_FALSE(memo().attempted);

  // Sign-out deleted the first item, so the next restore needs a new one to find.
  save("at-next", "rt-next", 3600);
  state->automatic_sign_in = true;
  // This works on the same state because sign-out cleared the record of the first restore.
  EXPECT_TRUE(restore_saved_sign_in(*state));
  EXPECT_TRUE(state->signed_in);
}

}  // namespace
}  // namespace quorvane
