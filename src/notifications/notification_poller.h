#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/desktop/app_handle.h"
#include "platform/notify/notification_service.h"
#include "src/notifications/notification_permission.h"
#include "src/notifications/raw_notice.h"
#include "src/shell/app_state.h"
#include "src/shell/request_executor.h"

namespace quorvane {

struct PollerOptions {
  // Between two polls, unless woken.
  std::chrono::milliseconds interval = std::chrono::seconds(20);
  // The bearer token for this poll, or none. Empty: the sign-in token getter (the cached token,
  // else a refresh while signed in).
  std::function<std::optional<std::string>(AppState&)> access_token;
};

struct NoticeSelection {
  std::vector<RawNotice> to_show;
  std::vector<std::string> to_record;
};

// Which notices become banners and which ids are recorded as delivered.
NoticeSelection select_notices(const std::vector<RawNotice>& notices,
                               const std::set<std::string>& delivered, bool changes,
                               bool intelligence, bool focused, bool recording);

// True only when the main window exists and reports itself both visible and focused.
bool main_window_focused(desktop::AppHandle& app);

// The poller's state from one poll to the next. poll() carries out one poll; wait() the pause
// after it. Split so that tests can drive single polls.
class NotificationPoller {
 public:
  NotificationPoller(std::shared_ptr<AppState> state, std::shared_ptr<desktop::AppHandle> app,
                     notify::NotificationService& service, PollerOptions options = {});

  // One poll. False when quit was requested (the poller must end); the snapshot of the wake
  // counter is kept for wait().
  bool poll();
  // Waits for the interval unless a wake came after the last poll's snapshot.
  void wait();
  // poll() and wait() until quit is requested.
  void run();

  bool baseline_recorded() const { return baseline_recorded_; }

 private:
  void end_without_reply();

  std::shared_ptr<AppState> state_;
  std::shared_ptr<desktop::AppHandle> app_;
  notify::NotificationService& service_;
  PollerOptions options_;

  std::uint64_t snapshot_ = 0;
  std::uint64_t last_wake_ = 0;
  bool baseline_recorded_ = false;
  NotificationPermission last_permission_ = NotificationPermission::not_determined;
  std::optional<std::string> remembered_workspace_;
};

// The token of step "get a token": the cached access token, else (only while signed in and with
// sign-in configured) one from the token getter; any failure is no token.
std::optional<std::string> poller_access_token(AppState& state);

// The body of the poller thread "quorvane-notifications" (setup starts it): polls until quit
// is requested.
void poll_notifications(std::shared_ptr<desktop::AppHandle> app,
                        notify::NotificationService& service, PollerOptions options = {});

}  // namespace quorvane
