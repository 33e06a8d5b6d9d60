#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/result.h"

namespace quorvane {

inline constexpr std::string_view kAutomaticSignInNotSaved =
    "Automatic sign-in could not be saved.";
inline constexpr std::string_view kBackgroundRunningNotSaved =
    "Background running could not be saved.";

inline constexpr std::string_view kAutomaticSignInFileName = "automatic-sign-in";
inline constexpr std::string_view kBackgroundRunningFileName = "background-running";

// Guards "background-running" and "native-notifications" for the whole process. Always taken
// alone: no other lock is held with it, and it is never held while waiting on anything outside.
extern std::mutex settings_file_lock;

// Replaces the target's content atomically and privately: the directory is created if needed and
// narrowed to 0700, the content goes to ".<name>.tmp" beside the target (mode 0600) and is
// renamed over it. A reader sees the old or the new content, never a mixture. Any failure gives
// `failure_sentence` unchanged and leaves the target as it was. Takes no lock: hold
// settings_file_lock when writing one of the files it guards.
Status write_private_file(const std::filesystem::path& target, std::string_view contents,
                          std::string_view failure_sentence);

// Writes the "automatic-sign-in" marker ("enabled\n" or "disabled\n") the same way, through
// "automatic-sign-in.tmp". Fails with kAutomaticSignInNotSaved.
Status write_automatic_sign_in(const std::filesystem::path& target, bool enabled);

// Writes "background-running" in the application-data directory under settings_file_lock.
// Fails with kBackgroundRunningNotSaved.
Status write_background_running(const std::filesystem::path& app_data_dir, bool enabled);

// The whole file as UTF-8 text; none when it is missing, unreadable (a directory included) or
// not UTF-8.
std::optional<std::string> read_utf8_file(const std::filesystem::path& path);

// On only when the trimmed text is exactly "enabled"; off when the marker could not be read.
bool automatic_sign_in_from_marker(const std::optional<std::string>& text);
// Off only when the trimmed text is exactly "disabled"; on when the marker could not be read.
bool background_running_from_marker(const std::optional<std::string>& text);

// Start-up reads of the two markers; "background-running" under settings_file_lock.
bool read_automatic_sign_in(const std::filesystem::path& automatic_sign_in_path);
bool read_background_running(const std::filesystem::path& app_data_dir);

}  // namespace quorvane
