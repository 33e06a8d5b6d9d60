#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/result.h"
#include "src/signin/sign_in_error.h"
#include "src/signin/stored_credentials.h"

namespace quorvane {

// Accepts a token endpoint's success reply. A refresh passes the saved refresh token as
// `previous` and does not require a new one; a code exchange passes none and requires one.
// Any fault is token_response_invalid; the reply text is never kept or shown.
Result<StoredCredentials, SignInError> parse_token_response(
    std::string_view body, std::uint64_t now, const std::optional<std::string>& previous,
    bool refresh_token_required);

}  // namespace quorvane
