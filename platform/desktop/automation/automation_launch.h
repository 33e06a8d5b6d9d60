#pragma once

#include <string>
#include <string_view>

namespace quorvane::desktop {

// Test builds only (QUORVANE_TEST_BUILD): whether WebKit's WebDriver started this process, so
// that the window may be driven. The driver passes "--automation" among the arguments.

// Whether one of the arguments, NUL-separated as /proc/self/cmdline holds them, is exactly
// "--automation".
bool names_automation(std::string_view nul_separated_arguments);

// This process's own arguments, NUL-separated; empty when they cannot be read.
std::string own_arguments();

}  // namespace quorvane::desktop
