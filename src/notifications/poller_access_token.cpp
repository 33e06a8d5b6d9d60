#include "src/notifications/notification_poller.h"

namespace quorvane {

// Sign-in's token getter is not part of the build yet: until it is, the poller has no token
// and stays silent.
std::optional<std::string> poller_access_token(AppState& /*state*/) {
  return std::nullopt;
}

}  // namespace quorvane
