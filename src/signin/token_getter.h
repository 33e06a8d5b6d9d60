#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/base/result.h"
#include "src/signin/sign_in_error.h"

namespace quorvane {

class HttpClient;
class Keychain;
class TokenCache;
struct AppState;
struct OAuthConfig;

// A usable access token: the cached one, else the saved one, refreshed at the token endpoint
// when it is within 60 seconds of expiry. None when there is no saved sign-in. Concurrent callers
// share one refresh. Never touches the signed-in flag. The saved sign-in is in `keychain` (none:
// keychain_unavailable).
Result<std::optional<std::string>, SignInError> usable_access_token(TokenCache& cache,
                                                                    Keychain* keychain,
                                                                    const HttpClient& client,
                                                                    const OAuthConfig& config);

// The blocking part of the access_token command, holding its own references so that it finishes
// (and stores what it obtained) even when nobody waits for the answer any more.
Result<std::optional<std::string>, std::string> refresh_blocking(
    std::shared_ptr<TokenCache> cache, std::shared_ptr<Keychain> keychain,
    std::shared_ptr<HttpClient> client, std::shared_ptr<const OAuthConfig> config);

// The access_token command: the token, null, or a sentence. Runs on the pool for blocking work;
// signed out, it answers only from the cache.
Result<std::optional<std::string>, std::string> access_token(AppState& state);

// The one silent restore of a run, for desktop_config: true when the saved sign-in (still) counts.
// A call that arrives while the restore runs waits for its outcome.
bool restore_saved_sign_in(AppState& state);

// Begins that restore on its own thread when automatic sign-in is on, so that the saved sign-in
// is read (and refreshed when it has to be) while the window and its page load.
void start_saved_sign_in_restore(std::shared_ptr<AppState> state);

}  // namespace quorvane
