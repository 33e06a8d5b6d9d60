/*
 * Answers the two commands that read and change the notification settings. Each command takes the
 * state from its call, leaves the work to a function that needs no CommandCall, and replies with
 * the same JSON form. The choices live in the settings file, while the permission is asked of the
 * service each time and is not stored.
 */
#include "src/notifications/notification_commands.h"

#include <mutex>

#include <nlohmann/json.hpp>

#include "src/notifications/notification_file.h"

namespace quorvane {
std::string write_notification_settings_reply(const NativeNotificationSettings& settings) {
  nlohmann::ordered_json reply;
  reply["changes"] = settings.changes;
  reply["intelligence"] = settings.intelligence;
  reply["permission"] = permission_text(settings.permission);
  return reply.dump();
}

NativeNotificationSettings native_notification_settings(AppState& state,
                                                        notify::NotificationService& service) {
  const auto choices = read_notification_preferences(notification_file_path(state.app_data_dir));
  return {choices.changes, choices.intelligence, notification_permission(service, false)};
}

Result<NativeNotificationSettings> set_native_notifications(AppState& state,
                                                            notify::NotificationService& service,
                                                            bool changes, bool intelligence) {
  // The first query makes no request. The second runs only if the answer is still open and a kind
  // is being turned on, so switching both kinds off makes no request.
  NotificationPermission permission = notification_permission(service, false);
  if (permission == NotificationPermission::not_determined && (changes || intelligence)) {
    permission = notification_permission(service, true);
  }
  const auto path = notification_file_path(state.app_data_dir);
  Status written;
  {
    // Held across the read and the write, so that ids the poller saves at the same moment are not
    // overwritten with an older list.
    std::lock_guard lock(settings_file_lock);
    // A missing or unreadable file gives a fresh record, with no delivered ids.
    NativeFile file = read_notification_file(path).value_or(NativeFile{});
    file.changes = changes;
    file.intelligence = intelligence;
    written = write_notification_file(path, file);
  }
  if (!written.ok()) return Failure{written.error()};
  // Must follow the write, because the next poll reads the choices from the file.
  wake_poller(state);
  return NativeNotificationSettings{changes, intelligence, permission};
}

void native_notification_settings_command(CommandCall call) {
  AppState& state = app_state(call.app());
  auto settings = native_notification_settings(state, *state.notifications);
  call.resolve_json_text(write_notification_settings_reply(settings));
}

void set_native_notifications_command(CommandCall call) {
  auto changes = call.read_boolean("changes");
  // Both arguments are read before any change, so a bad one leaves the file as it was.
  if (!changes.ok()) return call.reject(changes.error());
  auto intelligence = call.read_boolean("intelligence");
  if (!intelligence.ok()) return call.reject(intelligence.error());
  AppState& state = app_state(call.app());
  auto settings = set_native_notifications(state, *state.notifications, *changes, *intelligence);
  if (!settings.ok()) return call.reject(settings.error());
  call.resolve_json_text(write_notification_settings_reply(*settings));
}

}  // namespace quorvane
