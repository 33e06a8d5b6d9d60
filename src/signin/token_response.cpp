/*
 * Turns a token reply's body into credentials ready to store, stopping at the first rule it
 * breaks. A strict schema reads the JSON into a private record, the checks run on that record, and
 * the relative lifetime is added to the caller's `now` to give an absolute expiry. No clock is
 * read and nothing is saved here, so both are left to the caller.
 */
#include "src/signin/token_response.h"

#include "platform/base/text.h"
#include "platform/json/strict_reader.h"

namespace quorvane {
namespace {

struct TokenResponse {
  std::string access_token;
  std::optional<std::string> refresh_token;
  std::optional<std::uint64_t> expires_in;
  std::optional<std::string> token_type;
};

bool is_bearer(std::string_view type) {
  return equals_ignoring_ascii_case(type, "bearer");
}

}  // namespace

Result<StoredCredentials, SignInError> parse_token_response(
    std::string_view body, std::uint64_t now, const std::optional<std::string>& previous,
    bool refresh_token_required) {
  static const auto schema = json::RecordSchema<TokenResponse>()
                                 .field("access_token", &TokenResponse::access_token, json::text())
                                 .field("refresh_token", &TokenResponse::refresh_token,
                                        json::nullable(json::text()), json::Presence::optional_key)
                                 .field("expires_in", &TokenResponse::expires_in,
                                        json::nullable(json::u64()), json::Presence::optional_key)
                                 .field("token_type", &TokenResponse::token_type,
                                        json::nullable(json::text()), json::Presence::optional_key);
  constexpr auto invalid = Failure{SignInError::token_response_invalid};

  auto reply = json::read_record(body, schema);
  if (!reply) return invalid;
  TokenResponse& r = reply.value();
  // A missing or null type passes; a present one must be "bearer" in any letter case.
  if (r.token_type && !is_bearer(*r.token_type)) return invalid;
  // The reader only yields UTF-8 text, which the white-space scan relies on.
  if (r.access_token.empty() || contains_white_space(r.access_token)) return invalid;
  // The schema lets the lifetime be missing or null, so its absence is refused here along with
  // zero.
  if (!r.expires_in || *r.expires_in == 0) return invalid;

  std::optional<std::string> refresh = r.refresh_token ? r.refresh_token : previous;
  if (refresh_token_required && (!refresh || refresh->empty())) return invalid;
  // Tested before the addition so that the sum cannot wrap: with `now` at 1000, the longest
  // lifetime accepted is 18446744073709550615.
  if (*r.expires_in > UINT64_MAX - now) return invalid;

  return StoredCredentials{std::move(r.access_token), refresh.value_or(std::string()),
                           now + *r.expires_in};
}

}  // namespace quorvane
