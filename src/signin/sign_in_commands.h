#pragma once

#include <optional>
#include <string>

#include "platform/base/poisonable_mutex.h"
#include "platform/base/result.h"
#include "src/shell/command_dispatcher.h"
#include "src/signin/sign_in_error.h"

namespace quorvane {

class HttpClient;
struct AppState;
struct OAuthConfig;

enum class SignInOutcome { restored, browser, credential_access_denied };
enum class RevocationOutcome { revoked, unavailable, absent };

struct SignInResult {
  SignInOutcome outcome = SignInOutcome::restored;
  std::optional<std::string> message;
};

// The sign-in lock, only ever tried: kSignInInProgress while another command holds it,
// kSignInLockBroken (released again at once) when it is broken.
Result<PoisonableMutex::Guard, std::string> try_lock_sign_in(AppState& state);

// The saved sign-in first, else the browser.
Result<SignInResult, std::string> sign_in(AppState& state);
// Always through the browser; also serves switch_organization.
Result<void, std::string> sign_in_browser(AppState& state);
Result<void, std::string> switch_organization(AppState& state);
// Revokes the grant, deletes the saved sign-in and clears every trace of it in memory.
Result<RevocationOutcome, std::string> sign_out(AppState& state);

// revocation_failed for a status outside 200..299, network_failed when no reply arrived.
Result<void, SignInError> revoke_refresh_token(const HttpClient& client, const OAuthConfig& config,
                                               const std::string& refresh_token);

// The command channel's JSON text of sign_in's answer, keys in order:
// {"outcome":...,"message":...}.
std::string write_sign_in_reply(const SignInResult& result);
// {"revocation": ...}
std::string write_sign_out_reply(RevocationOutcome outcome);

// The rows of the command table: sign_in and sign_out answer their replies above,
// sign_in_browser and switch_organization null, access_token the token or null.
void sign_in_command(CommandCall call);
void sign_in_browser_command(CommandCall call);
void switch_organization_command(CommandCall call);
void sign_out_command(CommandCall call);
void access_token_command(CommandCall call);

}  // namespace quorvane
