/*
 * Converts the saved sign-in between its record and the JSON text kept in the keychain.
 */
#include "src/signin/stored_credentials.h"

#include <nlohmann/json.hpp>

#include "platform/json/strict_reader.h"

namespace quorvane {

std::string write_stored_credentials(const StoredCredentials& credentials) {
  // ordered_json writes the members as listed here; the plain json type would sort them and put
  // expires_at_unix before refresh_token.
  nlohmann::ordered_json object = {
      {"access_token", credentials.access_token},
      {"refresh_token", credentials.refresh_token},
      {"expires_at_unix", credentials.expires_at_unix},
  };
  // Tokens come from UTF-8 replies; replace rather than throw should one ever not be.
  return object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::optional<StoredCredentials> read_stored_credentials(std::string_view text) {
  // Built once, on the first call. The names must match those written above: an item that fails to
  // read is treated by load_stored_credentials as no sign-in and deleted.
  static const auto schema =
      json::RecordSchema<StoredCredentials>()
          .field("access_token", &StoredCredentials::access_token, json::text())
          .field("refresh_token", &StoredCredentials::refresh_token, json::text())
          .field("expires_at_unix", &StoredCredentials::expires_at_unix, json::u64());
  auto record = json::read_record(text, schema);
  if (!record) return std::nullopt;
  return std::move(record.value());
}

}  // namespace quorvane
