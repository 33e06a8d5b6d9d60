#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/result.h"
#include "src/signin/sign_in_error.h"
#include "src/signin/stored_credentials.h"

namespace quorvane {

class HttpClient;
struct AppState;
struct OAuthConfig;

// Signs in through the system browser with a proof key and a loopback redirect, then stores the
// new credentials in the keychain and the cache, forgets the current workspace and wakes the
// poller. The browser is reached through the state's opener, and the callback awaited for the
// state's browser_callback_timeout. The caller holds the sign-in lock and sets the signed-in flag
// afterwards. A failure is the sentence to answer.
Result<void, std::string> browser_sign_in(AppState& state, const OAuthConfig& config);

// The issuer's authorization address with the seven query pairs; none when the issuer followed
// by "/oauth/authorize" is not a valid address.
std::optional<std::string> authorization_address(const OAuthConfig& config,
                                                 const std::string& redirect_uri,
                                                 const std::string& state,
                                                 const std::string& challenge);

Result<StoredCredentials, SignInError> exchange_authorization_code(
    const HttpClient& client, const OAuthConfig& config, const std::string& redirect_uri,
    const std::string& code, const std::string& verifier, std::uint64_t now);

}  // namespace quorvane
