// Runs with a session bus address that leads nowhere: no server can take a banner.
#include <gtest/gtest.h>

#include "platform/notify/notification_service.h"

namespace quorvane::notify {
namespace {

TEST(NotificationNoServerTest, WithoutServerNothingIsTakenAndPermissionStaysUndetermined) {
  const std::shared_ptr<NotificationService> started = start_session_bus_notification_service();
  NotificationService& service = *started;
  EXPECT_EQ(service.availability(false), ServerAvailability::not_determined);
  EXPECT_EQ(service.availability(true), ServerAvailability::not_determined);
  EXPECT_FALSE(service.show(Banner{"Quorvane", "Change", {{"changeId", "x"}}}));
}

}  // namespace
}  // namespace quorvane::notify
