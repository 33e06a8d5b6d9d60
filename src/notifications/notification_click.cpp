/*
 * Reacts to clicks on banners. The listener passes each report to the handler, which reads the
 * three ids from the extras, compares the workspace with the one in the state, brings the main
 * window back and, on a match, emits an event for the page. The key names must agree with those
 * compose_banner writes.
 */
#include "src/notifications/notification_click.h"

#include <optional>

#include "platform/base/text.h"
#include "platform/base/uuid_text.h"
#include "src/shell/app_state.h"
#include "src/shell/main_window.h"

namespace quorvane {
namespace {

// Checks the type before the conversion, because get would throw on a value that is not a string.
std::optional<std::string> text_value(const notify::Banner& banner, const std::string& name) {
  auto found = banner.extras.find(name);
  if (found == banner.extras.end() || !found->second.is_string()) return std::nullopt;
  return found->second.get<std::string>();
}

}  // namespace

void register_notification_click(notify::NotificationService& service,
                                 std::shared_ptr<desktop::AppHandle> app) {
  // The listener owns a share of the app handle, so the handle lives at least as long as the
  // listener.
  service.add_click_listener([app = std::move(app)](const notify::ClickReport& report) {
    handle_notification_click(*app, report);
  });
}

void handle_notification_click(desktop::AppHandle& app, const notify::ClickReport& report) {
  if (report.action != "tap" || !report.banner || report.banner->extras.empty()) return;
  const auto workspace_id = text_value(*report.banner, "workspaceId");
  const auto change_id = text_value(*report.banner, "changeId");
  const auto notification_id = text_value(*report.banner, "notificationId");
  if (!workspace_id || !change_id || !notification_id) return;

  // Can be empty: the poller clears it after a wake or when it has no token, and sets it again
  // with the next good reply.
  const std::optional<std::string> current = app_state(app).workspace_id.get();
  // A banner of an earlier workspace (or from before a sign-out) only brings the window back.
  if (!current || !is_uuid_text(*current) || !equals_ignoring_ascii_case(*current, *workspace_id) ||
      !is_uuid_text(*change_id)) {
    show_main_window(app);
    return;
  }
  NotificationOpen open{"/changes/" + ascii_lowercase(*change_id), *notification_id};
  if (!is_uuid_text(open.notificationId)) return;
  // Comes before the event, so the window is back even if the emit fails.
  show_main_window(app);
  (void)emit_notification_open(app, open);
}

Status emit_notification_open(desktop::AppHandle& app, const NotificationOpen& open) {
  // Key order matters to the page: href first. (The plain json object sorts keys, and "href"
  // sorts before "notificationId".)
  const nlohmann::json payload = {{"href", open.href}, {"notificationId", open.notificationId}};
  return app.emit(kNotificationOpenEvent, payload);
}

}  // namespace quorvane
