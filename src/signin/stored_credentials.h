#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvane {

// The saved sign-in, as kept in the keychain item.
struct StoredCredentials {
  std::string access_token;
  std::string refresh_token;
  std::uint64_t expires_at_unix = 0;
};

// One compact JSON object, members in declaration order.
std::string write_stored_credentials(const StoredCredentials& credentials);

// The object form (members by name, each once, others skipped) or the three-element array form;
// none when the text is anything else.
std::optional<StoredCredentials> read_stored_credentials(std::string_view text);

}  // namespace quorvane
