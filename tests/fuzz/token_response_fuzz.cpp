// Fuzzes the readers of token endpoint replies: success bodies and error bodies.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/text.h"
#include "src/signin/token_endpoint.h"
#include "src/signin/token_response.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view body(reinterpret_cast<const char*>(data), size);
  constexpr std::uint64_t now = 1'700'000'000;
  for (bool required : {false, true}) {
    std::optional<std::string> previous;
    if (!required) previous = "rt-previous";
    auto parsed = quorvane::parse_token_response(body, now, previous, required);
    if (parsed.ok()) {
      if (parsed->access_token.empty() || quorvane::contains_white_space(parsed->access_token))
        std::abort();
      if (parsed->expires_at_unix <= now) std::abort();
      if (required && parsed->refresh_token.empty()) std::abort();
    } else if (parsed.error() != quorvane::SignInError::token_response_invalid) {
      std::abort();
    }
  }
  auto kind = quorvane::classify_oauth_error(body, quorvane::SignInError::refresh_rejected);
  if (kind != quorvane::SignInError::refresh_rejected &&
      kind != quorvane::SignInError::sign_in_required && kind != quorvane::SignInError::cancelled)
    std::abort();
  return 0;
}
