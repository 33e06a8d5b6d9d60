#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/base/result.h"

namespace quorvane {

// Fills `out` from the kernel's secure random source. Fails rather than returning weak bytes.
Status fill_secure_random(std::span<std::uint8_t> out);

// `byte_count` secure random bytes as lower-case hex, for unguessable keys and addresses. Ends
// the process when there is no secure random source: a guessable secret is worse than none.
std::string secure_random_hex(std::size_t byte_count);

}  // namespace quorvane
