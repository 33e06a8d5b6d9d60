/*
 * Keeps two on/off settings as one-word marker files and reads them back. The writers end the word
 * with a line feed, which the readers trim away before comparing. The settings differ in their
 * default: a missing or unknown text turns automatic sign-in off but leaves background running on.
 * Here settings_file_lock guards the background-running file alone, and it is released before the
 * text is interpreted.
 */
#include "src/shell/private_state_files.h"

#include <mutex>

#include "platform/base/file_reading.h"
#include "platform/base/file_writing.h"
#include "platform/base/text.h"

namespace quorvane {

namespace {

constexpr std::string_view kEnabled = "enabled\n";
constexpr std::string_view kDisabled = "disabled\n";

std::optional<std::string_view> trimmed(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return trim_white_space(*text);
}

}  // namespace

Status write_automatic_sign_in(const std::filesystem::path& target, bool enabled) {
  return write_private_file_through(target, enabled ? kEnabled : kDisabled,
                                    std::string(kAutomaticSignInFileName) + ".tmp",
                                    kAutomaticSignInNotSaved);
}

Status write_background_running(const std::filesystem::path& app_data_dir, bool enabled) {
  std::lock_guard<std::mutex> hold(settings_file_lock);
  return write_private_file(app_data_dir / kBackgroundRunningFileName,
                            enabled ? kEnabled : kDisabled, kBackgroundRunningNotSaved);
}

bool automatic_sign_in_from_marker(const std::optional<std::string>& text) {
  // An empty optional equals no string, so an unread marker gives false here, while the != in
  // background_running_from_marker gives true.
  return trimmed(text) == "enabled";
}

bool background_running_from_marker(const std::optional<std::string>& text) {
  return trimmed(text) != "disabled";
}

bool read_automatic_sign_in(const std::filesystem::path& automatic_sign_in_path) {
  return automatic_sign_in_from_marker(read_utf8_file(automatic_sign_in_path));
}

bool read_background_running(const std::filesystem::path& app_data_dir) {
  std::optional<std::string> text;
  {
    std::lock_guard<std::mutex> hold(settings_file_lock);
    text = read_utf8_file(app_data_dir / kBackgroundRunningFileName);
  }
  return background_running_from_marker(text);
}

}  // namespace quorvane
