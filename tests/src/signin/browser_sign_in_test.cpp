/*
 * Runs browser_sign_in against a browser that follows, ignores or refuses the address it is given,
 * and an issuer that records what it receives. On success the callback brings back a code, the
 * exchanged tokens land in the keychain and the token cache, the workspace id is cleared and the
 * poll generation rises by one. On failure those four must stay as they were, so the failure table
 * puts an earlier sign-in in place first and compares afterwards.
 */
#include "src/signin/browser_sign_in.h"

#include <chrono>
#include <set>

#include "oauth/proof_key.h"
#include "platform/url/url.h"
#include "src/signin/token_cache.h"
#include "tests/support/break_lock.h"
#include "tests/support/browser_fixture.h"
#include "tests/support/eventually.h"

namespace quorvane {
namespace {

using testing::BrowserFixture;
using Mode = testing::FollowingBrowser::Mode;

const std::string kWorkspace = "a1b2c3d4-0000-4000-8000-00000000000a";

// The query pairs of an address, decoded, in order.
std::vector<std::pair<std::string, std::string>> query_pairs(const std::string& address) {
  // An address that does not parse, or has no query, gives an empty list.
  auto url = parse_url(address);
  std::vector<std::pair<std::string, std::string>> pairs;
  if (!url || !url->query()) return pairs;
  std::string query(*url->query());
  auto decode = [](std::string s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
      // A plus sign becomes a space and %3A becomes a colon. A percent sign without two characters
      // after it is copied as it stands, while two characters such as zz make std::stoi throw.
      if (s[i] == '+') {
        out += ' ';
      } else if (s[i] == '%' && i + 2 < s.size()) {
        out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
        // The loop's own step then moves past the third character of the escape.
        i += 2;
      } else {
        out += s[i];
      }
    }
    return out;
  };
  std::size_t start = 0;
  // The <= lets an empty last piece count: "a=1&" gives (a, 1) and then a pair of empty strings.
  while (start <= query.size()) {
    std::size_t end = query.find('&', start);
    if (end == std::string::npos) end = query.size();
    std::string piece = query.substr(start, end - start);
    std::size_t eq = piece.find('=');
    // Only the first = divides a piece. Without one, eq is npos and eq + 1 wraps to 0, so "abc"
    // gives the pair (abc, abc). Decoding after the split keeps an encoded & or = inside its
    // value.
    pairs.emplace_back(decode(piece.substr(0, eq)), decode(piece.substr(eq + 1)));
    start = end + 1;
  }
  return pairs;
}

TEST(AuthorizationAddress, SevenPairsInOrderFormEncoded) {
  OAuthConfig config{"https://issuer.example", "client id"};
  auto address = authorization_address(config, "http://127.0.0.1:5000/callback", "st", "ch");
  ASSERT_TRUE(address);
  EXPECT_EQ(*address,
            "https://issuer.example/oauth/authorize?response_type=code&client_id=client+id"
            "&redirect_uri=http%3A%2F%2F127.0.0.1%3A5000%2Fcallback"
            "&scope=profile+email+offline_access+user%3Aorg%3Aread&state=st&code_challenge=ch"
            "&code_challenge_method=S256");
  // An issuer that is empty or not an address gives no result at all, rather than a broken
  // address.
  EXPECT_FALSE(authorization_address({"not an address", "c"}, "r", "s", "c"));
  EXPECT_FALSE(authorization_address({"", "c"}, "r", "s", "c"));
}

class BrowserSignInTest : public BrowserFixture {};

TEST_F(BrowserSignInTest, StoresTheNewSignInEverywhere) {
  // Another organization's sign-in is in place.
  save("at-old", "rt-old", 3600);
  cache_access_token(*state->token_cache, "at-old", now() + 3600);
  state->workspace_id.set(kWorkspace);
  // Only the difference is compared later, so the count reached before the sign-in does not
  // matter.
  const auto wakes = poll_generation();

  auto done = browser_sign_in(*state, *state->oauth);
  ASSERT_TRUE(done.ok()) << done.error();
  // The sign-in ends once it has the code; the browser reads the page after that, on its own.
  browser->join();
  EXPECT_EQ(browser->last_callback_status(), 200);

  auto counters = issuer.counters();
  EXPECT_EQ(counters["authorizeErrors"].size(), 0u) << counters["authorizeErrors"];
  auto item = saved();
  ASSERT_TRUE(item);
  EXPECT_EQ(item->access_token, counters["issuedAccess"][0]);
  EXPECT_EQ(item->refresh_token, counters["issuedRefresh"][0]);
  EXPECT_EQ(cached_access_token(*state->token_cache, now()), item->access_token);
  EXPECT_FALSE(state->workspace_id.get());
  EXPECT_EQ(poll_generation(), wakes + 1);
  EXPECT_FALSE(state->signed_in) << "the caller sets the flag";

  // The address carried exactly the seven pairs; the exchange sent the same redirect address
  // and the verifier of the challenge.
  ASSERT_EQ(browser->opened().size(), 1u);
  auto pairs = query_pairs(browser->opened()[0]);
  std::vector<std::string> names;
  for (const auto& [name, value] : pairs) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"response_type", "client_id", "redirect_uri", "scope",
                                             "state", "code_challenge", "code_challenge_method"}));
  EXPECT_EQ(pairs[3].second, "profile email offline_access user:org:read");
  EXPECT_EQ(counters["lastToken"]["names"],
            nlohmann::json({"grant_type", "code", "redirect_uri", "client_id", "code_verifier"}));
  EXPECT_EQ(counters["lastToken"]["redirect_uri"], pairs[2].second);
  // Position 5 is code_challenge. Hashing the verifier sent in the exchange must give the
  // challenge sent in the address, or the issuer could not tie the two requests together.
  EXPECT_EQ(code_challenge_s256(counters["verifiers"][0].get<std::string>()), pairs[5].second);
}

TEST_F(BrowserSignInTest, TwoSignInsNeverShareAPortAVerifierOrAState) {
  ASSERT_TRUE(browser_sign_in(*state, *state->oauth).ok());
  ASSERT_TRUE(browser_sign_in(*state, *state->oauth).ok());
  auto first = query_pairs(browser->opened().at(0));
  auto second = query_pairs(browser->opened().at(1));
  // Positions 2, 4 and 5 are redirect_uri, state and code_challenge; the redirect address stands
  // for the port, and the challenge for the verifier behind it.
  for (std::size_t i : {2u, 4u, 5u}) EXPECT_NE(first[i].second, second[i].second) << first[i].first;
  auto verifiers = issuer.counters()["verifiers"];
  EXPECT_NE(verifiers[0], verifiers[1]);
}

TEST_F(BrowserSignInTest, OpenerFailureEndsAtOnceAndLeavesNothingBehind) {
  browser->set_mode(Mode::refuse);
  // A wait far beyond the test's own time limit: the sign-in must not wait at all.
  set_callback_timeout(std::chrono::minutes(10));
  // Both counts are taken before the call, so the comparisons below cover what the sign-in itself
  // adds.
  const int threads = thread_count();
  const int descriptors = descriptor_count();
  const auto started = std::chrono::steady_clock::now();
  auto done = browser_sign_in(*state, *state->oauth);
  // Measured before the polling below, which would add its own waiting.
  const auto took = std::chrono::steady_clock::now() - started;
  ASSERT_FALSE(done.ok());
  EXPECT_EQ(done.error(), "The browser could not be opened.");
  EXPECT_LT(took, std::chrono::seconds(60)) << "no ten-minute wait may start";
  EXPECT_TRUE(testing::eventually([&] { return thread_count() <= threads; }))
      << thread_count() << " threads, " << threads << " before";
  EXPECT_TRUE(testing::eventually([&] { return descriptor_count() <= descriptors; }))
      << "the listening socket must be closed";
  EXPECT_EQ(keychain->stores, 0);
}

TEST_F(BrowserSignInTest, FailuresLeaveTheEarlierSignInAlone) {
  struct {
    const char* name;
    std::function<void(BrowserSignInTest&)> arrange;
    const char* sentence;
    // Rows without a wait of their own take the fixture's default. The row with the closed browser
    // sets 300 ms because it has to sit through the whole wait to reach its time-out.
    std::chrono::milliseconds callback_wait = testing::kCallbackWait;
  } cases[] = {
      {"user denies",
       [](auto& t) {
         t.issuer.control("oauth/config", {{"deny", true}});
       },
       "Sign-in was cancelled."},
      {"browser closed", [](auto& t) { t.browser->set_mode(Mode::ignore); }, "Sign-in timed out.",
       std::chrono::milliseconds(300)},
      {"no refresh token",
       [](auto& t) {
         t.issuer.control("oauth/config", {{"omitRefreshToken", true}});
       },
       "Sign-in could not be completed."},
      {"code rejected",
       [](auto& t) {
         t.issuer.script({{{"status", 400}, {"body", {{"error", "invalid_grant"}}}}});
       },
       "Sign in again to continue."},
      {"exchange access denied",
       [](auto& t) {
         t.issuer.script({{{"status", 400}, {"body", {{"error", "access_denied"}}}}});
       },
       "Sign-in was cancelled."},
      {"exchange 503",
       [](auto& t) {
         t.issuer.script({{{"status", 503}}});
       },
       "Sign-in could not be completed."},
      {"exchange reply not JSON",
       [](auto& t) {
         t.issuer.script({{{"status", 200}, {"body", "<html>"}}});
       },
       "Sign-in could not be completed."},
      {"keychain refuses the write", [](auto& t) { t.keychain->fail_store = true; },
       "Quorvane could not access the saved sign-in on this computer."},
      {"broken credentials lock",
       [](auto& t) {
         testing::break_by_unwinding([&] { return t.state->credentials_lock.lock(); });
       },
       "Saved sign-in could not be stored."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row starts from a reset issuer, a new keychain and a following browser, since earlier
    // rows change these.
    issuer.control("reset");
    keychain = std::make_shared<MemoryKeychain>();
    browser->set_mode(Mode::follow);
    set_callback_timeout(c.callback_wait);
    save("at-old", "rt-old", 3600);
    // The raw text is kept, so even rewriting the same credentials in another form would be
    // noticed.
    const std::string before = *keychain->item(kCredentialService, kCredentialAccount);
    cache_access_token(*state->token_cache, "at-old", now() + 3600);
    state->workspace_id.set(kWorkspace);
    // The fault is arranged last, once the earlier sign-in is in place, so that it strikes the
    // sign-in under test and not the set-up.
    c.arrange(*this);

    auto done = browser_sign_in(*state, *state->oauth);
    browser->join();
    ASSERT_FALSE(done.ok());
    EXPECT_EQ(done.error(), c.sentence);
    EXPECT_EQ(keychain->item(kCredentialService, kCredentialAccount), before);
    EXPECT_EQ(cached_access_token(*state->token_cache, now()), "at-old");
    EXPECT_EQ(state->workspace_id.get(), kWorkspace);
    EXPECT_EQ(poll_generation(), 0u);
  }
}

TEST_F(BrowserSignInTest, IssuerThatIsNotAnAddressIsNotConfigured) {
  // The broken configuration is passed in directly while state->oauth stays usable, so the error
  // shows that the argument is the one consulted.
  OAuthConfig broken{"::::", testing::kClientId};
  auto done = browser_sign_in(*state, broken);
  ASSERT_FALSE(done.ok());
  EXPECT_EQ(done.error(), "Sign-in is not configured.");
  EXPECT_TRUE(browser->opened().empty());
}

}  // namespace
}  // namespace quorvane
