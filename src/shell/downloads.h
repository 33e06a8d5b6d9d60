#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/base/result.h"
#include "src/shell/body_limit.h"
#include "src/shell/command_dispatcher.h"

namespace quorvane {

inline constexpr const char* kDownloadFailed = "The download could not be completed.";
inline constexpr std::size_t kLargestDownload = kLargestServiceBody;

// The file name that a suggested name saves as: its last path component, only ASCII letters,
// digits, "-", "." and "_", at most 80 of them; "quorvane-download" when nothing usable is left
// or the name would be hidden.
std::string clean_download_name(std::string_view suggested);

// Saves the decoded content as a new file in the Downloads folder of the home directory and
// gives its full path. Never opens, follows or replaces an existing entry.
Result<std::string> save_download(std::string_view filename, std::string_view body_base64);

// The save_download command: arguments "filename", then "bodyBase64".
void save_download_command(CommandCall call);

}  // namespace quorvane
