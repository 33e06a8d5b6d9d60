/*
 * Hashes the input in one OpenSSL call, keeping no state.
 */
#include "platform/crypto/sha256.h"

#include <openssl/sha.h>

namespace quorvane {

Sha256Digest sha256(std::string_view bytes) {
  Sha256Digest digest{};
  // Writes exactly 32 bytes, filling the array.
  SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest.data());
  return digest;
}

}  // namespace quorvane
