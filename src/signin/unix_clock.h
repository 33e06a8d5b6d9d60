#pragma once

#include <chrono>
#include <cstdint>

#include "platform/base/result.h"
#include "src/signin/sign_in_error.h"

namespace quorvane {

// Whole seconds since 1970-01-01 UTC on the real-time clock; every token expiry is measured by it.
Result<std::uint64_t, SignInError> unix_now();

// The same for a given moment; a moment before 1970 is token_response_invalid.
Result<std::uint64_t, SignInError> unix_seconds(std::chrono::system_clock::time_point moment);

}  // namespace quorvane
