#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace quorvane {

// The whole file as UTF-8 text; none when it is missing, unreadable (a directory included), not
// a regular file or not UTF-8.
std::optional<std::string> read_utf8_file(const std::filesystem::path& path);

}  // namespace quorvane
