#include "src/signin/token_getter.h"

#include <exception>
#include <mutex>

#include "platform/encoding/form_encoding.h"
#include "platform/runtime/detached_thread.h"
#include "platform/runtime/startup_trace.h"
#include "src/shell/app_state.h"
#include "src/signin/credential_store.h"
#include "src/signin/token_cache.h"
#include "src/signin/token_endpoint.h"
#include "src/signin/token_response.h"
#include "src/signin/unix_clock.h"

namespace quorvane {
namespace {

using TokenResult = Result<std::optional<std::string>, SignInError>;

// Steps under the refresh lock, after the cache was found empty again.
TokenResult refresh_under_lock(TokenCache& cache, Keychain* keychain, const HttpClient& client,
                               const OAuthConfig& config, std::uint64_t now) {
  auto loaded = load_stored_credentials(keychain);
  if (!loaded) return Failure{loaded.error()};
  if (!loaded->has_value()) {
    clear_cached_token(cache);
    return std::optional<std::string>();
  }
  StoredCredentials saved = std::move(**loaded);
  if (token_usable_at(saved.expires_at_unix, now)) {
    cache_access_token(cache, saved.access_token, saved.expires_at_unix);
    return std::optional<std::string>(std::move(saved.access_token));
  }

  mark_startup("token refresh sent");
  auto reply = post_form(client, config.issuer + "/oauth/token",
                         encode_form({{"grant_type", "refresh_token"},
                                      {"refresh_token", saved.refresh_token},
                                      {"client_id", config.client_id}}));
  mark_startup("token refresh answered");
  if (!reply) return Failure{reply.error()};
  if (reply->status == 200) {
    auto fresh = parse_token_response(reply->body, now, saved.refresh_token, false);
    if (!fresh) return Failure{fresh.error()};
    if (!save_stored_credentials(keychain, *fresh))
      return Failure{SignInError::keychain_unavailable};
    cache_access_token(cache, fresh->access_token, fresh->expires_at_unix);
    return std::optional<std::string>(std::move(fresh->access_token));
  }
  SignInError kind = classify_oauth_error(reply->body, SignInError::refresh_rejected);
  if (kind == SignInError::sign_in_required) {
    if (!delete_stored_credentials(keychain)) return Failure{SignInError::keychain_unavailable};
    clear_cached_token(cache);
  }
  return Failure{kind};
}

}  // namespace

TokenResult usable_access_token(TokenCache& cache, Keychain* keychain, const HttpClient& client,
                                const OAuthConfig& config) {
  auto now = unix_now();
  if (!now) return Failure{now.error()};
  if (auto token = cached_access_token(cache, *now)) return std::optional<std::string>(*token);

  auto refresh_lock = lock_token_refresh(cache);
  if (!refresh_lock) return Failure{refresh_lock.error()};
  now = unix_now();
  if (!now) return Failure{now.error()};
  // Whoever held the lock before us may have refreshed already.
  if (auto token = cached_access_token(cache, *now)) return std::optional<std::string>(*token);
  return refresh_under_lock(cache, keychain, client, config, *now);
}

Result<std::optional<std::string>, std::string> refresh_blocking(
    std::shared_ptr<TokenCache> cache, std::shared_ptr<Keychain> keychain,
    std::shared_ptr<HttpClient> client, std::shared_ptr<const OAuthConfig> config) {
  auto token = usable_access_token(*cache, keychain.get(), *client, *config);
  if (!token) return Failure{std::string(sign_in_error_message(token.error()))};
  return std::move(token.value());
}

Result<std::optional<std::string>, std::string> access_token(AppState& state) {
  if (!state.oauth) return std::optional<std::string>();
  auto now = unix_now();
  if (!now) return Failure{std::string(sign_in_error_message(now.error()))};
  if (auto token = cached_access_token(*state.token_cache, *now))
    return std::optional<std::string>(*token);
  if (!state.signed_in.load()) return std::optional<std::string>();
  try {
    return refresh_blocking(state.token_cache, state.keychain, state.http_agent, state.oauth);
  } catch (const std::exception&) {
    // Only an allocation failure can get here; answer as if the work never finished.
    return Failure{std::string(kRefreshEndedWithoutResult)};
  }
}

namespace {

// Whether the saved sign-in counts as signed in: read and, when it has to be, refreshed.
bool saved_sign_in_counts(AppState& state) {
  if (!state.oauth) {
    auto saved = load_stored_credentials(state.keychain.get());
    return saved.ok() && saved->has_value();
  }
  auto token = usable_access_token(*state.token_cache, state.keychain.get(), *state.http_agent,
                                   *state.oauth);
  if (token) return token->has_value();
  return token.error() != SignInError::sign_in_required &&
         token.error() != SignInError::keychain_unavailable;
}

}  // namespace

bool restore_saved_sign_in(AppState& state) {
  const bool enabled_at_start = state.automatic_sign_in.load();
  {
    std::unique_lock<std::mutex> hold(state.automatic_restore.mutex());
    AutomaticRestore& memo = state.automatic_restore.value_while_held();
    if (!enabled_at_start) return false;
    if (memo.attempted) {
      // A restore begun earlier (at start-up, while the page loaded) may still be on its way:
      // its outcome is the answer, not the "not yet" of a memo still being filled.
      state.restore_finished.wait(hold, [&] { return !memo.running; });
      return memo.succeeded;
    }
    memo.attempted = true;
    memo.running = true;
  }

  bool success = false;
  bool answer = false;
  try {
    success = saved_sign_in_counts(state);
  } catch (const std::exception&) {
    // Only an allocation failure gets here: no sign-in, and nobody is left waiting.
  }
  {
    std::lock_guard<std::mutex> hold(state.automatic_restore.mutex());
    AutomaticRestore& memo = state.automatic_restore.value_while_held();
    memo.running = false;
    if (state.automatic_sign_in.load()) {  // else turned off while we ran
      memo.attempted = true;
      memo.succeeded = success;
      if (success) {
        state.signed_in.store(true);
        wake_poller(state);
      }
      answer = success;
    }
  }
  state.restore_finished.notify_all();
  mark_startup("saved sign-in restored");
  return answer;
}

void start_saved_sign_in_restore(std::shared_ptr<AppState> state) {
  if (!state->automatic_sign_in.load() || state->signed_in.load()) return;
  // Without a thread the restore simply happens when the page asks.
  (void)start_detached_thread("saved sign-in", [state] { (void)restore_saved_sign_in(*state); });
}

}  // namespace quorvane
