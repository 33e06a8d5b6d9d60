#pragma once

#include <memory>
#include <string>

#include "platform/base/result.h"
#include "platform/desktop/app_handle.h"
#include "platform/notify/notification_service.h"

namespace quorvane {

inline constexpr std::string_view kNotificationOpenEvent = "native-notification-open";

// What the page receives when a banner of the current workspace is clicked.
struct NotificationOpen {
  std::string href;  // "/changes/" and the change id in lower case
  std::string notificationId;
};

// Registers the click handler for the rest of the run; call once, before any banner is shown.
void register_notification_click(notify::NotificationService& service,
                                 std::shared_ptr<desktop::AppHandle> app);

// A click brings the main window back, and opens the change in the page when the banner belongs
// to the current workspace. Reports other than a tap on one of our banners are ignored.
void handle_notification_click(desktop::AppHandle& app, const notify::ClickReport& report);

Status emit_notification_open(desktop::AppHandle& app, const NotificationOpen& open);

}  // namespace quorvane
