#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/result.h"
#include "src/shell/oauth_config.h"

namespace quorvane {

inline constexpr std::string_view kConfigurationUnreadable =
    "Desktop configuration could not be read.";
inline constexpr std::string_view kApiAddressNotConfigured = "The API address is not configured.";
// Every configuration failure is one line on standard error: this prefix, the sentence, "\n".
inline constexpr std::string_view kConfigurationLinePrefix = "Quorvane desktop configuration: ";

inline constexpr const char* kConfigFileVariable = "QUORVANE_DESKTOP_CONFIG";
inline constexpr const char* kApiBaseVariable = "QUORVANE_API_BASE_URL";
inline constexpr const char* kIssuerVariable = "QUORVANE_OAUTH_ISSUER";
inline constexpr const char* kClientIdVariable = "QUORVANE_DESKTOP_OAUTH_CLIENT_ID";

// The environment variable's value trimmed of Unicode white space; none when it is unset, not
// UTF-8, or blank.
std::optional<std::string> read_env_setting(const char* name);

// The optional configuration file. Texts are taken exactly as written (not trimmed; "" counts).
struct FileConfig {
  std::optional<std::string> api_base_url;     // "apiBaseUrl"
  std::optional<std::string> oauth_issuer;     // "oauthIssuer"
  std::optional<std::string> oauth_client_id;  // "oauthClientId"
};

// An object with any of the three keys (text or null), or an array of exactly three.
Result<FileConfig> read_file_config(std::string_view text);

// The serialised API base with one trailing "/" removed; none when the address is refused.
std::optional<std::string> validate_api_base(std::string_view text);

// The sign-in settings; none when the issuer or the client id is refused.
std::optional<OAuthConfig> validate_oauth(std::string_view issuer, std::string_view client_id);

struct BuiltInDefaults {
  std::string api_base_url;
  std::string oauth_issuer;
  std::string oauth_client_id;
};

struct ResolvedConfiguration {
  std::optional<std::string> api_base_url;   // none: the run is unconfigured
  std::shared_ptr<const OAuthConfig> oauth;  // none: sign-in is not configured
  std::optional<std::string> failure;        // the sentence to report, if any
};

// Environment over file over built-in default, then both validations. Reads the environment
// and the file named by QUORVANE_DESKTOP_CONFIG; writes nothing.
ResolvedConfiguration resolve_configuration(const BuiltInDefaults& defaults);

}  // namespace quorvane
