/*
 * Declares SHA-256 over in-memory bytes, giving 32 raw bytes, not hex.
 */
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace quorvane {

using Sha256Digest = std::array<std::uint8_t, 32>;

Sha256Digest sha256(std::string_view bytes);

}  // namespace quorvane
