#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace quorvane::notify {

// One banner as the program hands it over: a title, a body and named values that come back
// with a click on it.
struct Banner {
  std::string title;
  std::string body;
  std::map<std::string, nlohmann::json> extras;
};

// A user's action on a banner. A click on the banner itself is the action "tap". `banner` is
// empty when the service no longer knows the banner the action belongs to.
struct ClickReport {
  std::string action;
  std::optional<Banner> banner;
};

using ClickListener = std::function<void(const ClickReport&)>;

// Whether a notification server takes the program's banners. There is no per-program right to
// ask for on a freedesktop session: a server that answers on the session bus is `granted`; with
// none (no server installed, no session bus) the answer is `not_determined`, since nothing has
// refused us and a server may still appear later. `denied` is never produced here.
enum class ServerAvailability { granted, not_determined };

// The desktop's notification service. All members may be called from any thread; none of them
// waits for the user. Calls that talk to the server are bounded by a short deadline.
class NotificationService {
 public:
  virtual ~NotificationService() = default;

  // Hands the banner to the notification server. True when the server took it; false when it
  // refused it, did not answer in time, or there is none.
  virtual bool show(const Banner& banner) = 0;

  // Listeners live as long as the service. Each report is delivered on a thread of its own, so
  // listeners may block and may run at the same time as each other.
  virtual void add_click_listener(ClickListener listener) = 0;

  // Asks whether a server answers. `request` makes no difference on this desktop (there is no
  // question to put to the user), but callers say which they mean.
  virtual ServerAvailability availability(bool request) = 0;
};

// The service backed by the notification server on the session bus, with a thread of its own.
// Start-up starts the program's one and hands it down. Start at most one per process: the
// notification library keeps its bus connection process-wide, and the click reports go to the
// first service's thread. Destroying it ends the thread; banners still shown stay on screen but
// their clicks reach nobody.
std::shared_ptr<NotificationService> start_session_bus_notification_service();

}  // namespace quorvane::notify
