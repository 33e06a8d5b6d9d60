// Fuzzes the reader of the saved sign-in: whatever it accepts must survive a write and a read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "src/signin/stored_credentials.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto credentials = quorvane::read_stored_credentials(text);
  if (!credentials) return 0;
  auto again = quorvane::read_stored_credentials(quorvane::write_stored_credentials(*credentials));
  if (!again || again->access_token != credentials->access_token ||
      again->refresh_token != credentials->refresh_token ||
      again->expires_at_unix != credentials->expires_at_unix)
    std::abort();
  return 0;
}
