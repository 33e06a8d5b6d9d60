/*
 * Carries out signing in and out on the shared AppState. Both ways of signing in take the sign-in
 * lock first and need an OAuth configuration; sign_in tries the saved credentials and falls back
 * to the browser, while sign_in_browser goes there directly. Signing out also takes the refresh
 * and credentials locks, then revokes, deletes and clears in that order. The command functions at
 * the end turn the results into replies on the channel.
 */
#include "src/signin/sign_in_commands.h"

#include <cstdio>

#include <nlohmann/json.hpp>

#include "platform/encoding/form_encoding.h"
#include "src/shell/app_state.h"
#include "src/shell/private_state_files.h"
#include "src/signin/browser_sign_in.h"
#include "src/signin/credential_store.h"
#include "src/signin/token_cache.h"
#include "src/signin/token_endpoint.h"
#include "src/signin/token_getter.h"

namespace quorvane {
namespace {

std::string sentence(SignInError kind) {
  return std::string(sign_in_error_message(kind));
}

std::string_view outcome_text(SignInOutcome outcome) {
  switch (outcome) {
    case SignInOutcome::restored:
      return "restored";
    case SignInOutcome::browser:
      return "browser";
    case SignInOutcome::credential_access_denied:
      // Leaves the switch for the shared return below, so that the function returns a text on
      // every path. Without a default label, a compiler that checks enum switches can point out an
      // enumerator added later.
      break;
  }
  return "credential_access_denied";
}

std::string_view revocation_text(RevocationOutcome outcome) {
  switch (outcome) {
    case RevocationOutcome::revoked:
      return "revoked";
    case RevocationOutcome::unavailable:
      return "unavailable";
    case RevocationOutcome::absent:
      break;
  }
  return "absent";
}

// Runs the browser sign-in under the held sign-in lock and sets the flag on success.
Result<void, std::string> browser_sign_in_and_mark(AppState& state) {
  auto done = browser_sign_in(state, *state.oauth);
  if (!done) return done;
  // Reached only once browser_sign_in has succeeded; after a failure the flag keeps the value it
  // had before.
  state.signed_in.exchange(true);
  return {};
}

}  // namespace

Result<PoisonableMutex::Guard, std::string> try_lock_sign_in(AppState& state) {
  // Tried rather than waited for, because a browser sign-in holds this lock for as long as it
  // awaits the callback. A second command is thus answered at once instead of blocking.
  auto guard = state.sign_in_lock.try_lock();
  if (!guard) return Failure{std::string(kSignInInProgress)};
  if (guard->was_broken()) {
    guard->release();
    return Failure{std::string(kSignInLockBroken)};
  }
  // Moves the guard out so that the lock passes to the caller, which holds it until its own result
  // goes out of scope.
  return std::move(*guard);
}

Result<SignInResult, std::string> sign_in(AppState& state) {
  auto sign_in_lock = try_lock_sign_in(state);
  if (!sign_in_lock) return Failure{sign_in_lock.error()};
  if (!state.oauth) return Failure{sentence(SignInError::not_configured)};

  auto token = usable_access_token(*state.token_cache, state.keychain.get(), *state.http_agent,
                                   *state.oauth);
  // There are three cases to tell apart: a token, success without a token, and a failure. Only the
  // first ends here without the browser.
  if (token && token->has_value()) {
    state.signed_in.exchange(true);
    wake_poller(state);
    return SignInResult{SignInOutcome::restored, std::nullopt};
  }
  // Refused keychain access is answered as an outcome with a message, not as a failure, and the
  // browser stays closed: its new credentials would have to be stored in the same keychain.
  if (!token && token.error() == SignInError::keychain_unavailable) {
    return SignInResult{SignInOutcome::credential_access_denied,
                        sentence(SignInError::keychain_unavailable)};
  }
  // No saved sign-in, or one that could not be used: the reason is not shown.
  auto done = browser_sign_in_and_mark(state);
  if (!done) return Failure{done.error()};
  return SignInResult{SignInOutcome::browser, std::nullopt};
}

Result<void, std::string> sign_in_browser(AppState& state) {
  auto sign_in_lock = try_lock_sign_in(state);
  if (!sign_in_lock) return Failure{sign_in_lock.error()};
  if (!state.oauth) return Failure{sentence(SignInError::not_configured)};
  return browser_sign_in_and_mark(state);
}

Result<void, std::string> switch_organization(AppState& state) {
  return sign_in_browser(state);
}

Result<void, SignInError> revoke_refresh_token(const HttpClient& client, const OAuthConfig& config,
                                               const std::string& refresh_token) {
  auto reply = post_form(client, config.issuer + "/oauth/token/revoke",
                         encode_form({{"token", refresh_token},
                                      {"token_type_hint", "refresh_token"},
                                      {"client_id", config.client_id}}));
  if (!reply) return Failure{SignInError::network_failed};
  // A redirect counts as not revoked too: 204 is done, 302 is revocation_failed. A 200 whose body
  // could not be read still counts as done, because post_form returns it as a reply with an empty
  // body.
  if (reply->status < 200 || reply->status > 299) return Failure{SignInError::revocation_failed};
  return {};
}

Result<RevocationOutcome, std::string> sign_out(AppState& state) {
  auto sign_in_lock = try_lock_sign_in(state);
  if (!sign_in_lock) return Failure{sign_in_lock.error()};
  // The locks are taken in the order sign-in, refresh, credentials; code that needs more than one
  // must keep that order, or two threads could wait for each other. Holding the refresh lock keeps
  // a token refresh from saving new credentials while the old ones are being deleted.
  auto refresh_lock = lock_token_refresh(*state.token_cache);
  if (!refresh_lock) return Failure{sentence(refresh_lock.error())};
  auto credentials_lock = lock_credentials(state);
  if (!credentials_lock) return Failure{credentials_lock.error()};

  // Must come before the deletion, since the revocation below needs the refresh token held in the
  // item. A keychain that cannot be read ends the sign-out here, before the cache and the flags
  // are touched.
  auto saved = load_stored_credentials(state.keychain.get());
  if (!saved) return Failure{sentence(saved.error())};

  RevocationOutcome outcome = RevocationOutcome::absent;
  if (saved->has_value()) {
    // Assumes the worst until the issuer confirms. With no configuration, an unanswered request or
    // a refusal the outcome stays unavailable, yet the local sign-out goes on, so being offline
    // does not keep anyone signed in.
    outcome = RevocationOutcome::unavailable;
    if (state.oauth &&
        revoke_refresh_token(*state.http_agent, *state.oauth, (*saved)->refresh_token)) {
      outcome = RevocationOutcome::revoked;
    }
  }

  if (!delete_stored_credentials(state.keychain.get()))
    return Failure{sentence(SignInError::keychain_unavailable)};
  // The cached token, the flags and the workspace are cleared only after the item is gone; a
  // failed deletion returns above and leaves them as they were.
  clear_cached_token(*state.token_cache);
  state.automatic_restore.with([&](AutomaticRestore& memo) {
    state.signed_in.exchange(false);
    state.automatic_sign_in.exchange(false);
    memo.attempted = false;
    memo.succeeded = false;
    state.workspace_id.set(std::nullopt);
  });
  wake_poller(state);

  auto written = write_automatic_sign_in(state.automatic_sign_in_path, false);
  // The sign-out has already taken effect in memory and in the keychain, so a failed write is
  // reported on stderr and does not change the answer.
  if (!written) {
    std::string line = "Quorvane desktop automatic sign-in: " + written.error() + "\n";
    std::fputs(line.c_str(), stderr);
  }
  // Locks are released in reverse order of taking: credentials, refresh, sign-in.
  return outcome;
}

std::string write_sign_in_reply(const SignInResult& result) {
  // ordered_json keeps keys in insertion order. The message starts as null so that its key is
  // present even without a text, as in {"outcome":"restored","message":null}.
  nlohmann::ordered_json reply = {{"outcome", outcome_text(result.outcome)}, {"message", nullptr}};
  if (result.message) reply["message"] = *result.message;
  return reply.dump();
}

std::string write_sign_out_reply(RevocationOutcome outcome) {
  nlohmann::ordered_json reply = {{"revocation", revocation_text(outcome)}};
  return reply.dump();
}

void sign_in_command(CommandCall call) {
  auto result = sign_in(app_state(call.app()));
  if (!result) return call.reject(result.error());
  call.resolve_json_text(write_sign_in_reply(*result));
}

void sign_in_browser_command(CommandCall call) {
  auto done = sign_in_browser(app_state(call.app()));
  if (!done) return call.reject(done.error());
  call.resolve(nullptr);
}

void switch_organization_command(CommandCall call) {
  auto done = switch_organization(app_state(call.app()));
  if (!done) return call.reject(done.error());
  call.resolve(nullptr);
}

void sign_out_command(CommandCall call) {
  auto result = sign_out(app_state(call.app()));
  if (!result) return call.reject(result.error());
  call.resolve_json_text(write_sign_out_reply(*result));
}

void access_token_command(CommandCall call) {
  auto token = access_token(app_state(call.app()));
  if (!token) return call.reject(token.error());
  if (!*token) return call.resolve(nullptr);
  call.resolve(**token);
}

}  // namespace quorvane
