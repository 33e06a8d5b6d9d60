/*
 * Maps the service's answer to the program's permission values, and those values to the words used
 * in the settings reply.
 */
#include "src/notifications/notification_permission.h"

namespace quorvane {

std::string_view permission_text(NotificationPermission permission) {
  // Without a default case, compilers can warn when a new enumerator is not handled here.
  switch (permission) {
    case NotificationPermission::granted:
      return "granted";
    case NotificationPermission::denied:
      return "denied";
    case NotificationPermission::unavailable:
      return "unavailable";
    case NotificationPermission::not_determined:
      break;
  }
  return "not_determined";
}

NotificationPermission notification_permission(notify::NotificationService& service, bool request) {
  // This mapping yields only two of the four values, granted and not_determined.
  switch (service.availability(request)) {
    case notify::ServerAvailability::granted:
      return NotificationPermission::granted;
    case notify::ServerAvailability::not_determined:
      break;
  }
  return NotificationPermission::not_determined;
}

}  // namespace quorvane
