#include "platform/crypto/secure_random.h"

#include <sys/random.h>

#include <cerrno>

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

}  // namespace quorvane
