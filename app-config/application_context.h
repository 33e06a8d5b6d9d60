#pragma once

#include <string_view>

#include "platform/base/result.h"
#include "platform/desktop/app_context.h"

namespace quorvane::app_config {

// The context the application is built with: configuration, policy, capability table, assets and
// the default window icon. Fails only when the embedded configuration is malformed.
Result<desktop::AppContext> application_context();

// The application configuration file as embedded (JSON text).
std::string_view configuration_text();

}  // namespace quorvane::app_config
