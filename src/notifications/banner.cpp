/*
 * Turns a notice into a banner and hands it to the notification service, passing the service's
 * answer back to the caller.
 */
#include "src/notifications/banner.h"

namespace quorvane {

notify::Banner compose_banner(const RawNotice& notice, const std::string& workspace_id) {
  notify::Banner banner;
  banner.title = notice.title.empty() ? "Quorvane" : notice.title;
  const std::string label = notice.kind == "intelligence" ? "Intelligence" : "Change";
  // A summary that only repeats the company name counts as none. With both texts empty the body is
  // the bare label, without a colon.
  const std::string& detail = !notice.summary.empty() && notice.summary != notice.company_name
                                  ? notice.summary
                                  : notice.company_name;
  banner.body = detail.empty() ? label : label + ": " + detail;
  banner.extras = {
      {"notificationId", notice.id}, {"changeId", notice.change_id}, {"workspaceId", workspace_id}};
  return banner;
}

bool show_banner(notify::NotificationService& service, const RawNotice& notice,
                 const std::string& workspace_id) {
  return service.show(compose_banner(notice, workspace_id));
}

}  // namespace quorvane
