#pragma once

#include <optional>
#include <string>

namespace quorvane {

// The user's home directory: HOME as it stands (any bytes, also empty), else USERPROFILE; none
// when neither is set. One rule for every file the program keeps under the home directory.
std::optional<std::string> home_directory();

}  // namespace quorvane
