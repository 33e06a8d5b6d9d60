#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/result.h"
#include "src/shell/app_state.h"

namespace quorvane {

inline constexpr std::string_view kAutomaticSignInNotSaved =
    "Automatic sign-in could not be saved.";
inline constexpr std::string_view kBackgroundRunningNotSaved =
    "Background running could not be saved.";

inline constexpr std::string_view kAutomaticSignInFileName = "automatic-sign-in";
inline constexpr std::string_view kBackgroundRunningFileName = "background-running";

// Writes the "automatic-sign-in" marker ("enabled\n" or "disabled\n") privately and atomically
// (write_private_file_through), through "automatic-sign-in.tmp". Fails with
// kAutomaticSignInNotSaved.
Status write_automatic_sign_in(const std::filesystem::path& target, bool enabled);

// Writes "background-running" in the application-data directory under settings_file_lock.
// Fails with kBackgroundRunningNotSaved.
Status write_background_running(const std::filesystem::path& app_data_dir, bool enabled);

// On only when the trimmed text is exactly "enabled"; off when the marker could not be read.
bool automatic_sign_in_from_marker(const std::optional<std::string>& text);
// Off only when the trimmed text is exactly "disabled"; on when the marker could not be read.
bool background_running_from_marker(const std::optional<std::string>& text);

// Start-up reads of the two markers; "background-running" under settings_file_lock.
bool read_automatic_sign_in(const std::filesystem::path& automatic_sign_in_path);
bool read_background_running(const std::filesystem::path& app_data_dir);

}  // namespace quorvane
