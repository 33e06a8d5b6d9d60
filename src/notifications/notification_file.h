#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/result.h"

namespace quorvane {

// The file "native-notifications": which kinds of banner the user wants, and per workspace the
// notification ids already recorded as delivered (oldest first).
struct NativeFile {
  bool changes = false;
  bool intelligence = false;
  // Keys in ascending byte order, as the file is written.
  std::map<std::string, std::vector<std::string>> delivered;

  bool operator==(const NativeFile&) const = default;
};

struct NotificationPreferences {
  bool changes = false;
  bool intelligence = false;

  bool operator==(const NotificationPreferences&) const = default;
};

inline constexpr std::string_view kNotificationFileName = "native-notifications";
inline constexpr std::string_view kNotificationPreferencesNotSaved =
    "Desktop notification preferences could not be saved.";
// Per workspace, the newest ids kept as delivered.
inline constexpr std::size_t kMaxDeliveredIds = 200;
// Workspaces kept in the file after the poller saves.
inline constexpr std::size_t kMaxDeliveredWorkspaces = 20;

std::filesystem::path notification_file_path(const std::filesystem::path& app_data_dir);

// The exact bytes of the file: two-space indented JSON, members in field order, no final newline.
std::string format_notification_file(const NativeFile& file);

// Strict reading; nothing when the file is missing, unreadable or not a NativeFile.
// The caller holds settings_file_lock.
std::optional<NativeFile> read_notification_file(const std::filesystem::path& path);
// The caller holds settings_file_lock.
Status write_notification_file(const std::filesystem::path& path, const NativeFile& file);

// Each takes settings_file_lock for itself. An unreadable file reads as both kinds off and
// nothing delivered.
NotificationPreferences read_notification_preferences(const std::filesystem::path& path);
std::set<std::string> read_delivered(const std::filesystem::path& path,
                                     std::string_view workspace_id);
// Appends the UUID ids not yet recorded for the workspace (keeping the newest 200 and at most 20
// workspaces, never dropping this one) in one read-change-write under the lock.
Status save_delivered(const std::filesystem::path& path, std::string_view workspace_id,
                      const std::vector<std::string>& ids);

// The change save_delivered makes to a record, without the file.
void add_delivered(NativeFile& file, const std::string& workspace_id,
                   const std::vector<std::string>& ids);

}  // namespace quorvane
