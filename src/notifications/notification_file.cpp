/*
 * Keeps the file that holds the user's banner choices and the ids delivered per workspace. The
 * plain read and write functions take no lock, because a change must hold it across both, as
 * save_delivered does. The functions that only read a part take the lock themselves and then work
 * on their own copy. A file that cannot be read is treated like a missing one.
 */
#include "src/notifications/notification_file.h"

#include <algorithm>
#include <iterator>
#include <mutex>

#include <nlohmann/json.hpp>

#include "platform/base/file_reading.h"
#include "platform/base/file_writing.h"
#include "platform/base/uuid_text.h"
#include "platform/json/strict_reader.h"
#include "src/shell/app_state.h"

namespace quorvane {
namespace {

// With each field optional, a file that lacks one still reads, and that member keeps its default.
const json::RecordSchema<NativeFile>& native_file_schema() {
  static const auto schema =
      json::RecordSchema<NativeFile>()
          .field("changes", &NativeFile::changes, json::boolean(), json::Presence::optional)
          .field("intelligence", &NativeFile::intelligence, json::boolean(),
                 json::Presence::optional)
          .field("delivered", &NativeFile::delivered, json::map_of(json::list_of(json::text())),
                 json::Presence::optional);
  return schema;
}

}  // namespace

std::filesystem::path notification_file_path(const std::filesystem::path& app_data_dir) {
  return app_data_dir / kNotificationFileName;
}

std::string format_notification_file(const NativeFile& file) {
  // The ordered type keeps members as added; the plain json type would sort "delivered" before
  // "intelligence".
  nlohmann::ordered_json record;
  record["changes"] = file.changes;
  record["intelligence"] = file.intelligence;
  // Set up front so that a file without delivered ids still has the member, as an empty object.
  record["delivered"] = nlohmann::ordered_json::object();
  for (const auto& [workspace, ids] : file.delivered) {
    record["delivered"][workspace] = ids;
  }
  // Texts read from a file are UTF-8 already; replacing keeps a hand-made oddity from throwing.
  return record.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::optional<NativeFile> read_notification_file(const std::filesystem::path& path) {
  auto contents = read_utf8_file(path);
  if (!contents) return std::nullopt;
  auto file = json::read_record(*contents, native_file_schema());
  if (!file.ok()) return std::nullopt;
  return std::move(file).value();
}

Status write_notification_file(const std::filesystem::path& path, const NativeFile& file) {
  return write_private_file(path, format_notification_file(file), kNotificationPreferencesNotSaved);
}

NotificationPreferences read_notification_preferences(const std::filesystem::path& path) {
  std::optional<NativeFile> file;
  {
    // Covers the file access only; the lookup of the choices below needs no lock.
    std::lock_guard lock(settings_file_lock);
    file = read_notification_file(path);
  }
  if (!file) return {};
  return {file->changes, file->intelligence};
}

std::set<std::string> read_delivered(const std::filesystem::path& path,
                                     std::string_view workspace_id) {
  std::optional<NativeFile> file;
  {
    std::lock_guard lock(settings_file_lock);
    file = read_notification_file(path);
  }
  if (!file) return {};
  // An exact match on the key, so the workspace id must be spelled as it was when saved.
  auto found = file->delivered.find(std::string(workspace_id));
  if (found == file->delivered.end()) return {};
  return {found->second.begin(), found->second.end()};
}

void add_delivered(NativeFile& file, const std::string& workspace_id,
                   const std::vector<std::string>& ids) {
  // Creates an empty list for a workspace not yet on file, which then counts towards the workspace
  // limit below.
  auto& list = file.delivered[workspace_id];
  for (const auto& id : ids) {
    if (!is_uuid_text(id)) continue;
    // Catches ids already on file as well as repeats within ids, since the list grows during the
    // loop.
    if (std::find(list.begin(), list.end(), id) != list.end()) continue;
    list.push_back(id);
  }
  if (list.size() > kMaxDeliveredIds) {
    // New ids go to the end, so the front holds the oldest. With 198 on file and 5 new ones the
    // list has 203, and the first 3 go.
    list.erase(list.begin(), list.end() - static_cast<std::ptrdiff_t>(kMaxDeliveredIds));
  }
  // Drop the workspaces that sort first, never the one being saved.
  std::size_t excess = file.delivered.size() > kMaxDeliveredWorkspaces
                           ? file.delivered.size() - kMaxDeliveredWorkspaces
                           : 0;
  // With 21 workspaces excess is 1: the first key goes, or the second if the first is the one
  // being saved. erase returns the next position, so the iterator stays valid.
  for (auto it = file.delivered.begin(); excess > 0 && it != file.delivered.end();) {
    if (it->first == workspace_id) {
      ++it;
      continue;
    }
    it = file.delivered.erase(it);
    --excess;
  }
}

Status save_delivered(const std::filesystem::path& path, std::string_view workspace_id,
                      const std::vector<std::string>& ids) {
  // Nothing to add, or a workspace id that is not a UUID, ends the call before the lock and leaves
  // the file untouched.
  if (ids.empty() || !is_uuid_text(workspace_id)) return {};
  std::lock_guard lock(settings_file_lock);
  NativeFile file = read_notification_file(path).value_or(NativeFile{});
  add_delivered(file, std::string(workspace_id), ids);
  return write_notification_file(path, file);
}

}  // namespace quorvane
