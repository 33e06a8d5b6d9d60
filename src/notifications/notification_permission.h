#pragma once

#include <string_view>

#include "platform/notify/notification_service.h"

namespace quorvane {

enum class NotificationPermission { granted, denied, not_determined, unavailable };

// "granted", "denied", "not_determined" or "unavailable".
std::string_view permission_text(NotificationPermission permission);

// Whether banners may be shown. On this desktop there is no per-program right: a notification
// server that answers on the session bus means "granted", and without one the answer is
// "not_determined" (nothing refused us, and a server may start later). The request mode puts no
// question to the user either; asking the bus may start a server that is installed but not yet
// running. Never blocks for longer than the service's short deadline, from any thread.
NotificationPermission notification_permission(notify::NotificationService& service, bool request);

}  // namespace quorvane
