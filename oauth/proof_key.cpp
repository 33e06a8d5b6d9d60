#include "oauth/proof_key.h"

#include <array>
#include <cstdint>
#include <span>

#include "platform/crypto/secure_random.h"
#include "platform/crypto/sha256.h"

namespace quorvane {
namespace {

std::string base64url_unpadded(std::span<const std::uint8_t> bytes) {
  static constexpr char alphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string out;
  out.reserve((bytes.size() * 4 + 2) / 3);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    std::uint32_t n = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
    out += alphabet[(n >> 18) & 63];
    out += alphabet[(n >> 12) & 63];
    out += alphabet[(n >> 6) & 63];
    out += alphabet[n & 63];
  }
  std::size_t rest = bytes.size() - i;
  if (rest > 0) {
    std::uint32_t n = bytes[i] << 16;
    if (rest == 2) n |= bytes[i + 1] << 8;
    out += alphabet[(n >> 18) & 63];
    out += alphabet[(n >> 12) & 63];
    if (rest == 2) out += alphabet[(n >> 6) & 63];
  }
  return out;
}

}  // namespace

Result<std::string, SignInError> random_token() {
  std::array<std::uint8_t, 32> bytes{};
  if (!fill_secure_random(bytes)) return Failure{SignInError::random_unavailable};
  return base64url_unpadded(bytes);
}

std::string code_challenge_s256(std::string_view verifier) {
  return base64url_unpadded(sha256(verifier));
}

}  // namespace quorvane
