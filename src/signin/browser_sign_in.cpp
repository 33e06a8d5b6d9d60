/*
 * Signs the user in through the default browser with an authorization code and a proof key.
 * browser_sign_in opens a loopback socket, sends the browser to the authorization address, waits
 * for the callback, exchanges the code for tokens and hands them to store. The socket must come
 * first, since its port is part of the redirect address. Each step returns early with its error
 * message, and nothing is stored until the exchange has succeeded.
 */
#include "src/signin/browser_sign_in.h"

#include "oauth/callback_listener.h"
#include "oauth/proof_key.h"
#include "platform/base/loopback_listener.h"
#include "platform/encoding/form_encoding.h"
#include "platform/opener/url_opener.h"
#include "platform/url/url.h"
#include "src/shell/app_state.h"
#include "src/signin/credential_store.h"
#include "src/signin/token_cache.h"
#include "src/signin/token_endpoint.h"
#include "src/signin/token_response.h"
#include "src/signin/unix_clock.h"

namespace quorvane {
namespace {

constexpr std::string_view kScope = "profile email offline_access user:org:read";

Result<void, std::string> fail(SignInError kind) {
  return Failure{std::string(sign_in_error_message(kind))};
}

SignInError sign_in_error_of(OAuthError error) {
  switch (error) {
    case OAuthError::timed_out:
      return SignInError::timed_out;
    case OAuthError::state_mismatch:
      return SignInError::state_mismatch;
    case OAuthError::cancelled:
      return SignInError::cancelled;
    case OAuthError::callback_invalid:
      return SignInError::callback_invalid;
    case OAuthError::listener_failed:
      return SignInError::listener_failed;
    case OAuthError::random_unavailable:
      return SignInError::random_unavailable;
  }
  // Reached for a value outside the enumeration; each named error has returned above.
  return SignInError::listener_failed;
}

Result<void, std::string> fail(OAuthError error) {
  return fail(sign_in_error_of(error));
}

// Takes the refresh lock before the credentials lock and holds both to the end, so that other
// holders of these locks do not see the new tokens half stored.
Result<void, std::string> store(AppState& state, const StoredCredentials& credentials) {
  auto refresh_lock = lock_token_refresh(*state.token_cache);
  if (!refresh_lock) return fail(refresh_lock.error());
  auto credentials_lock = lock_credentials(state);
  if (!credentials_lock) return Failure{credentials_lock.error()};
  // Refused before anything is written, so the earlier credentials stay in place.
  if (credentials.refresh_token.empty()) return fail(SignInError::token_response_invalid);
  // The keychain comes before the memory state: when saving fails, the token cache and the
  // workspace id keep their old values.
  if (!save_stored_credentials(state.keychain.get(), credentials))
    return fail(SignInError::keychain_unavailable);
  cache_access_token(*state.token_cache, credentials.access_token, credentials.expires_at_unix);
  // Cleared so that no workspace id from before this sign-in remains in the state.
  state.workspace_id.set(std::nullopt);
  wake_poller(state);
  return {};
}

}  // namespace

std::optional<std::string> authorization_address(const OAuthConfig& config,
                                                 const std::string& redirect_uri,
                                                 const std::string& state,
                                                 const std::string& challenge) {
  auto url = parse_url(config.issuer + "/oauth/authorize");
  if (!url) return std::nullopt;
  std::string pairs = encode_form({{"response_type", "code"},
                                   {"client_id", config.client_id},
                                   {"redirect_uri", redirect_uri},
                                   {"scope", std::string(kScope)},
                                   {"state", state},
                                   {"code_challenge", challenge},
                                   {"code_challenge_method", "S256"}});
  const std::string& href = url->href();
  auto fragment = url->fragment();
  // The query has to stand before the fragment, so the fragment is cut off here and put back at
  // the end. For an address ending in "#top" the fragment is "top", and 3 + 1 characters go, the
  // "#" included.
  std::string address =
      fragment ? href.substr(0, href.size() - fragment->size() - 1) : std::string(href);
  auto query = url->query();
  // Without a query a "?" is needed. An empty query means the address already ends in "?", so
  // nothing is added; after existing pairs a "&" separates the new ones.
  if (!query) {
    address += '?';
  } else if (!query->empty()) {
    address += '&';
  }
  address += pairs;
  if (fragment) {
    address += '#';
    address += *fragment;
  }
  return address;
}

// redirect_uri must be the text sent in the authorization address, and verifier the one whose
// challenge went with it; OAuth servers compare both.
Result<StoredCredentials, SignInError> exchange_authorization_code(
    const HttpClient& client, const OAuthConfig& config, const std::string& redirect_uri,
    const std::string& code, const std::string& verifier, std::uint64_t now) {
  auto reply = post_form(client, config.issuer + "/oauth/token",
                         encode_form({{"grant_type", "authorization_code"},
                                      {"code", code},
                                      {"redirect_uri", redirect_uri},
                                      {"client_id", config.client_id},
                                      {"code_verifier", verifier}}));
  if (!reply) return Failure{reply.error()};
  if (reply->status == 200) return parse_token_response(reply->body, now, std::nullopt, true);
  return Failure{classify_oauth_error(reply->body, SignInError::exchange_rejected)};
}

Result<void, std::string> browser_sign_in(AppState& state, const OAuthConfig& config) {
  auto listener = open_loopback_listener();
  if (!listener) return fail(SignInError::listener_failed);
  const std::uint16_t port = listener->port;
  const std::string redirect_uri = "http://127.0.0.1:" + std::to_string(port) + "/callback";

  // The verifier stays in this function until the exchange. The browser's address carries just its
  // SHA-256 challenge, so seeing that address is not enough to redeem the code.
  auto verifier = random_token();
  if (!verifier) return fail(verifier.error());
  const std::string challenge = code_challenge_s256(*verifier);
  // Sent with the address and handed to wait_for_callback, which ties the callback to this
  // sign-in; a mismatch has its own error.
  auto expected_state = random_token();
  if (!expected_state) return fail(expected_state.error());

  auto address = authorization_address(config, redirect_uri, *expected_state, challenge);
  if (!address) return fail(SignInError::not_configured);

  // The socket listens already: a callback that comes while the browser is being opened waits
  // in its queue until the wait below takes it. When the browser cannot be opened there is
  // nothing to wait for, and the socket closes here.
  if (!state.opener || !state.opener->open_url(*address)) {
    return fail(SignInError::browser_unavailable);
  }
  // Gives the socket away, so listener->socket must not be used after this line.
  const CallbackResult callback = wait_for_callback(std::move(listener->socket), *expected_state,
                                                    state.browser_callback_timeout);
  if (!callback) return fail(callback.error());

  // Read before the exchange, so a clock failure ends the sign-in while the code is still unspent.
  auto now = unix_now();
  if (!now) return fail(now.error());
  auto credentials = exchange_authorization_code(*state.http_agent, config, redirect_uri,
                                                 callback.value(), *verifier, *now);
  if (!credentials) return fail(credentials.error());
  return store(state, *credentials);
}

}  // namespace quorvane
