#include "platform/crypto/secure_random.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace quorvane {

Status fill_secure_random(std::span<std::uint8_t> out) {
  std::size_t filled = 0;
  while (filled < out.size()) {
    // Blocks only until the pool is first initialised; reads of up to 256 bytes are never short,
    // but larger ones can be, hence the loop.
    ssize_t n = getrandom(out.data() + filled, out.size() - filled, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Failure{"the secure random source failed"};
    }
    filled += static_cast<std::size_t>(n);
  }
  return {};
}

std::string secure_random_hex(std::size_t byte_count) {
  std::vector<std::uint8_t> bytes(byte_count);
  if (!fill_secure_random(bytes).ok()) std::abort();
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  text.reserve(byte_count * 2);
  for (std::uint8_t b : bytes) {
    text += kHex[b >> 4];
    text += kHex[b & 15];
  }
  return text;
}

}  // namespace quorvane
