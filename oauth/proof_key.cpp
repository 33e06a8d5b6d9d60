/*
 * Makes the random values and the hashed challenge for the sign-in, both as base64url text that
 * fits into a URL unescaped.
 */
#include "oauth/proof_key.h"

#include <array>
#include <cstdint>
#include <span>

#include "platform/crypto/secure_random.h"
#include "platform/crypto/sha256.h"
#include "platform/encoding/base64.h"

namespace quorvane {

Result<std::string, OAuthError> random_token() {
  std::array<std::uint8_t, 32> bytes{};
  // Stops here on failure, since the array would otherwise still hold its predictable zeros.
  if (!fill_secure_random(bytes)) return Failure{OAuthError::random_unavailable};
  return encode_base64url_unpadded(
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string code_challenge_s256(std::string_view verifier) {
  Sha256Digest digest = sha256(verifier);
  return encode_base64url_unpadded(
      std::string_view(reinterpret_cast<const char*>(digest.data()), digest.size()));
}

}  // namespace quorvane
