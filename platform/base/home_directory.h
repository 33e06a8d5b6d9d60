#pragma once

#include <string>

namespace quorvane {

// The user's home directory: HOME as it stands (any bytes, also empty), else USERPROFILE,
// else "." (the working directory).
std::string home_directory();

}  // namespace quorvane
