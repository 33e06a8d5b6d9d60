/*
 * Works out the run's service address and sign-in settings once, from environment variables, an
 * optional JSON file and built-in defaults. resolve_configuration merges the three sources field
 * by field, then passes the merged texts through two validators. A refused API address or an
 * unreadable file yields a result carrying only a failure sentence, while refused sign-in settings
 * merely leave oauth empty. Nothing is cached apart from the file's schema.
 */
#include "src/shell/configuration.h"

#include <cstdlib>

#include "platform/base/file_reading.h"
#include "platform/base/text.h"
#include "platform/json/strict_reader.h"
#include "platform/url/url.h"

namespace quorvane {
namespace {

constexpr std::size_t kClientIdMaxBytes = 200;

// Each key may be missing or null, and either way its field stays empty so that a lower-ranking
// source can fill it.
const json::RecordSchema<FileConfig>& file_config_schema() {
  static const json::RecordSchema<FileConfig> schema =
      json::RecordSchema<FileConfig>()
          .field("apiBaseUrl", &FileConfig::api_base_url, json::nullable(json::text()),
                 json::Presence::optional_key)
          .field("oauthIssuer", &FileConfig::oauth_issuer, json::nullable(json::text()),
                 json::Presence::optional_key)
          .field("oauthClientId", &FileConfig::oauth_client_id, json::nullable(json::text()),
                 json::Presence::optional_key);
  return schema;
}

bool has_credentials(const Url& url) {
  return !url.username().empty() || !url.password().empty();
}

ResolvedConfiguration unconfigured(std::string_view sentence) {
  ResolvedConfiguration result;
  result.failure = std::string(sentence);
  return result;
}

}  // namespace

std::optional<std::string> read_env_setting(const char* name) {
  const char* value = std::getenv(name);
  // Checked before trimming, which works on Unicode text. The result is copied out because the
  // buffer getenv returns belongs to the environment.
  if (value == nullptr || !is_valid_utf8(value)) return std::nullopt;
  const std::string_view trimmed = trim_white_space(value);
  if (trimmed.empty()) return std::nullopt;
  return std::string(trimmed);
}

Result<FileConfig> read_file_config(std::string_view text) {
  return json::read_record(text, file_config_schema());
}

std::optional<std::string> validate_api_base(std::string_view text) {
  const std::optional<Url> url = parse_url(text);
  if (!url || has_credentials(*url) || url->query().has_value()) return std::nullopt;
  if (url->scheme() == "http") {
    // Plain http is accepted only towards this machine; other hosts need https.
    if (url->host() != "localhost" && url->host() != "127.0.0.1") return std::nullopt;
  } else if (url->scheme() != "https") {
    return std::nullopt;
  }
  // One slash goes at most: a path "/v1/" becomes "/v1", and "/v1//" becomes "/v1/".
  std::string serialised = url->href();
  // The fragment stays, so only a "/" that ends the whole address goes.
  if (serialised.ends_with('/')) serialised.pop_back();
  return serialised;
}

std::optional<OAuthConfig> validate_oauth(std::string_view issuer, std::string_view client_id) {
  if (!is_valid_utf8(issuer) || !is_valid_utf8(client_id)) return std::nullopt;
  std::string_view issuer_text = trim_white_space(issuer);
  while (issuer_text.ends_with('/')) issuer_text.remove_suffix(1);
  const std::string_view client_text = trim_white_space(client_id);
  // The limit counts bytes after trimming: 200 pass, 201 are refused.
  if (client_text.empty() || client_text.size() > kClientIdMaxBytes ||
      has_space_or_control(client_text)) {
    return std::nullopt;
  }

  const std::optional<Url> url = parse_url(issuer_text);
  if (!url || has_credentials(*url) || url->query().has_value() || url->fragment().has_value()) {
    return std::nullopt;
  }
  // The issuer must be a bare origin. A parsed http or https address without a path reports "/",
  // so both "/" and an empty path pass, while "/tenant" is refused.
  if (url->has_opaque_path() || (url->pathname() != "/" && !url->pathname().empty())) {
    return std::nullopt;
  }
  if (url->scheme() == "http") {
    // Narrower than the API address rule: "localhost" is refused here.
    if (url->host() != "127.0.0.1") return std::nullopt;
  } else if (url->scheme() != "https") {
    return std::nullopt;
  }
  // Keeps the issuer as written, minus outer white space and trailing slashes, not the parser's
  // serialised form.
  return OAuthConfig{std::string(issuer_text), std::string(client_text)};
}

ResolvedConfiguration resolve_configuration(const BuiltInDefaults& defaults) {
  FileConfig settings;
  if (const std::optional<std::string> path = read_env_setting(kConfigFileVariable)) {
    const std::optional<std::string> text = read_utf8_file(*path);
    // Once a file is named, failing to read it ends the resolution, even if the environment would
    // have supplied all three values.
    if (!text) return unconfigured(kConfigurationUnreadable);
    Result<FileConfig> file = read_file_config(*text);
    if (!file) return unconfigured(kConfigurationUnreadable);
    settings = std::move(file.value());
  }
  if (auto value = read_env_setting(kApiBaseVariable)) settings.api_base_url = std::move(value);
  if (auto value = read_env_setting(kIssuerVariable)) settings.oauth_issuer = std::move(value);
  if (auto value = read_env_setting(kClientIdVariable)) settings.oauth_client_id = std::move(value);

  // Only a missing or null value falls back. A client id of "" in the file therefore beats the
  // default, and validate_oauth then refuses it.
  const std::string api_base = settings.api_base_url.value_or(defaults.api_base_url);
  const std::string issuer = settings.oauth_issuer.value_or(defaults.oauth_issuer);
  const std::string client_id = settings.oauth_client_id.value_or(defaults.oauth_client_id);

  ResolvedConfiguration result;
  result.api_base_url = validate_api_base(api_base);
  if (!result.api_base_url) return unconfigured(kApiAddressNotConfigured);
  if (std::optional<OAuthConfig> oauth = validate_oauth(issuer, client_id)) {
    result.oauth = std::make_shared<const OAuthConfig>(std::move(*oauth));
  }
  return result;
}

}  // namespace quorvane
