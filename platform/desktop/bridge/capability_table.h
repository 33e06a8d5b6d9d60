#pragma once

#include <span>
#include <string_view>

#include "platform/desktop/app_context.h"

namespace quorvane::desktop {

// Whether a window label matches a capability's pattern: exact text, where "*" stands for any
// run of characters (also none).
bool label_matches(std::string_view pattern, std::string_view label);

// Whether a page in this window may call this framework command ("family|command"). Only
// capabilities whose window pattern matches count; a local-only capability counts only for a page
// on the application's own origin.
bool is_command_granted(std::span<const Capability> capabilities, std::string_view window_label,
                        bool on_app_origin, std::string_view command);

}  // namespace quorvane::desktop
