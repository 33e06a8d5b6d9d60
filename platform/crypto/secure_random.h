#pragma once

#include <cstdint>
#include <span>

#include "platform/base/result.h"

namespace quorvane {

// Fills `out` from the kernel's secure random source. Fails rather than returning weak bytes.
Status fill_secure_random(std::span<std::uint8_t> out);

}  // namespace quorvane
