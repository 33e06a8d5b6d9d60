#pragma once

#include <string>

#include "platform/notify/notification_service.h"
#include "src/notifications/raw_notice.h"

namespace quorvane {

// The banner of a notice from the given workspace: the title (or "Quorvane"), "Change: detail"
// or "Intelligence: detail", and the three ids a click needs.
notify::Banner compose_banner(const RawNotice& notice, const std::string& workspace_id);

// True when the notification service took the banner; only then is the notice delivered.
bool show_banner(notify::NotificationService& service, const RawNotice& notice,
                 const std::string& workspace_id);

}  // namespace quorvane
