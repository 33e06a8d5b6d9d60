#pragma once

#include <string>
#include <string_view>

#include "oauth/oauth_error.h"
#include "platform/base/result.h"

namespace quorvane {

// 32 bytes from the secure random source in URL-safe base64 without padding: 43 characters.
// Used for the proof-key verifier and for the state, each drawn on its own.
Result<std::string, OAuthError> random_token();

// The S256 challenge of a verifier: SHA-256 of its ASCII bytes in URL-safe base64 without padding.
std::string code_challenge_s256(std::string_view verifier);

}  // namespace quorvane
