#pragma once

#include <string>

#include "platform/base/result.h"
#include "platform/notify/notification_service.h"
#include "src/notifications/notification_permission.h"
#include "src/shell/app_state.h"
#include "src/shell/command_dispatcher.h"

namespace quorvane {

struct NativeNotificationSettings {
  bool changes = false;
  bool intelligence = false;
  NotificationPermission permission = NotificationPermission::not_determined;

  bool operator==(const NativeNotificationSettings&) const = default;
};

// Compact JSON: {"changes":..,"intelligence":..,"permission":".."} in this order.
std::string write_notification_settings_reply(const NativeNotificationSettings& settings);

// The choices on file and the permission; never asks the user, never fails.
NativeNotificationSettings native_notification_settings(AppState& state,
                                                        notify::NotificationService& service);

// Saves the choices (keeping the delivered ids) whatever the permission, asking for the
// permission first when it is undetermined and a kind is turned on; then wakes the poller.
// Fails with "Desktop notification preferences could not be saved." (the poller is not woken).
Result<NativeNotificationSettings> set_native_notifications(AppState& state,
                                                            notify::NotificationService& service,
                                                            bool changes, bool intelligence);

// The two rows of the command table (synchronous), on the state's notification service.
void native_notification_settings_command(CommandCall call);
void set_native_notifications_command(CommandCall call);

}  // namespace quorvane
