#pragma once

#include <string>

namespace quorvane {

// The validated sign-in settings, built once at start and shared read-only.
struct OAuthConfig {
  // An origin as the user wrote it, trimmed and without trailing "/": endpoint paths such as
  // "/oauth/token" are appended to this text unchanged.
  std::string issuer;
  std::string client_id;  // trimmed
};

}  // namespace quorvane
