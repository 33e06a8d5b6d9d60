#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "platform/http/http_client.h"
#include "platform/keychain/memory_keychain.h"
#include "platform/opener/url_opener.h"
#include "src/shell/app_state.h"
#include "src/signin/credential_store.h"
#include "src/signin/token_cache.h"
#include "src/signin/token_endpoint.h"
#include "src/signin/unix_clock.h"
#include "tests/support/fake_issuer.h"
#include "tests/support/temporary_directory.h"

namespace quorvane::testing {

inline constexpr const char* kClientId = "quorvane-desktop-test";

// An AppState wired to the fake issuer and an in-memory keychain.
class SignInFixture : public ::testing::Test {
 public:
  void SetUp() override {
    ASSERT_TRUE(issuer.started()) << "the fake issuer did not start";
    state = make_state(issuer.url());
  }

  std::unique_ptr<AppState> make_state(const std::string& issuer_url, bool with_oauth = true) {
    StartupValues values;
    if (with_oauth)
      values.oauth = std::make_shared<OAuthConfig>(OAuthConfig{issuer_url, kClientId});
    values.http_agent = make_token_endpoint_client(kTokenEndpointTimeout);
    values.opener = opener;
    values.keychain = state_keychain ? state_keychain : keychain;
    values.browser_callback_timeout = callback_timeout;
    values.token_cache = std::make_shared<TokenCache>();
    // A folder of the fixture's own: writing the marker narrows its folder to owner-only.
    values.automatic_sign_in_path = app_data.path() / "automatic-sign-in";
    values.automatic_sign_in = true;
    return std::make_unique<AppState>(std::move(values));
  }

  static std::uint64_t now() { return unix_now().value(); }

  // A saved sign-in whose access token expires `seconds_left` from now; its refresh token is
  // known to the issuer.
  void save(const std::string& access, const std::string& refresh, std::int64_t seconds_left) {
    issuer.grant(refresh);
    note_secret(access);
    keychain->put_item(kCredentialService, kCredentialAccount,
                       write_stored_credentials(
                           {access, refresh, static_cast<std::uint64_t>(now() + seconds_left)}));
  }
  std::optional<StoredCredentials> saved() const {
    auto text = keychain->item(kCredentialService, kCredentialAccount);
    if (!text) return std::nullopt;
    return read_stored_credentials(*text);
  }
  std::uint64_t poll_generation() { return state->poll_generation.get(); }

  testing_support::TemporaryDirectory app_data{"quorvane-signin"};
  FakeIssuer issuer;
  std::shared_ptr<MemoryKeychain> keychain = std::make_shared<MemoryKeychain>();
  // The keychain make_state puts in the state, when not `keychain`.
  std::shared_ptr<Keychain> state_keychain;
  // What make_state gives the browser sign-in: none here (the browser cannot be opened).
  std::shared_ptr<UrlOpener> opener;
  std::chrono::milliseconds callback_timeout = kBrowserCallbackTimeout;
  std::unique_ptr<AppState> state;
};

}  // namespace quorvane::testing
