#include "src/signin/browser_sign_in.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <system_error>
#include <thread>

#include "oauth/callback_listener.h"
#include "oauth/proof_key.h"
#include "platform/base/loopback_listener.h"
#include "platform/base/unique_fd.h"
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
constexpr std::string_view kCancellation =
    "GET /callback?error=access_denied HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";

// Ends our own listener's wait when the browser never got the address.
void send_cancellation(std::uint16_t port) {
  UniqueFd stream(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!stream.valid()) return;
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(stream.get(), reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) return;
  std::size_t sent = 0;
  while (sent < kCancellation.size()) {
    ssize_t n = ::send(stream.get(), kCancellation.data() + sent, kCancellation.size() - sent,
                       MSG_NOSIGNAL);
    if (n <= 0) return;
    sent += static_cast<std::size_t>(n);
  }
}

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
  return SignInError::listener_failed;
}

Result<void, std::string> fail(OAuthError error) {
  return fail(sign_in_error_of(error));
}

Result<void, std::string> store(AppState& state, const StoredCredentials& credentials) {
  auto refresh_lock = lock_token_refresh(*state.token_cache);
  if (!refresh_lock) return fail(refresh_lock.error());
  auto credentials_lock = lock_credentials(state);
  if (!credentials_lock) return Failure{credentials_lock.error()};
  if (credentials.refresh_token.empty()) return fail(SignInError::token_response_invalid);
  if (!save_stored_credentials(state.keychain.get(), credentials))
    return fail(SignInError::keychain_unavailable);
  cache_access_token(*state.token_cache, credentials.access_token, credentials.expires_at_unix);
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
  std::string address =
      fragment ? href.substr(0, href.size() - fragment->size() - 1) : std::string(href);
  auto query = url->query();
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

  auto verifier = random_token();
  if (!verifier) return fail(verifier.error());
  const std::string challenge = code_challenge_s256(*verifier);
  auto expected_state = random_token();
  if (!expected_state) return fail(expected_state.error());

  auto address = authorization_address(config, redirect_uri, *expected_state, challenge);
  if (!address) return fail(SignInError::not_configured);

  // From here on the thread owns the socket, and every path joins the thread.
  std::optional<CallbackResult> callback;
  std::thread listener_thread;
  try {
    listener_thread = std::thread(run_listener, std::move(listener->socket), *expected_state,
                                  state.browser_callback_timeout, std::ref(callback));
  } catch (const std::system_error&) {
    return fail(SignInError::listener_failed);  // the socket went with the unstarted thread
  }

  if (!state.opener || !state.opener->open_url(*address)) {
    send_cancellation(port);
    listener_thread.join();
    return fail(SignInError::browser_unavailable);
  }
  listener_thread.join();
  if (!callback) return fail(SignInError::listener_failed);
  if (!*callback) return fail(callback->error());

  auto now = unix_now();
  if (!now) return fail(now.error());
  auto credentials = exchange_authorization_code(*state.http_agent, config, redirect_uri,
                                                 callback->value(), *verifier, *now);
  if (!credentials) return fail(credentials.error());
  return store(state, *credentials);
}

}  // namespace quorvane
