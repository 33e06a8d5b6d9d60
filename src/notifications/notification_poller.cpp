/*
 * Runs the loop that fetches notices and turns new ones into banners. A poll checks preferences,
 * permission and token in that order and ends early when one rules banners out; otherwise it
 * requests a page, picks notices against the delivered ids on file, shows them and saves what was
 * handled. The wake counter ties poll and wait together: poll takes a snapshot and drops a reply
 * that a wake has overtaken, and wait compares with the same snapshot. The first good page of a
 * workspace is a baseline, recorded without banners.
 */
#include "src/notifications/notification_poller.h"

#include <algorithm>
#include <mutex>
#include <utility>

#include "platform/base/text.h"
#include "platform/base/uuid_text.h"
#include "src/notifications/banner.h"
#include "src/notifications/notice_reader.h"
#include "src/notifications/notification_file.h"
#include "src/shell/main_window.h"

namespace quorvane {
namespace {

constexpr const char* kNotificationsPath = "/v1/notifications?limit=20&offset=0";

void clear_workspace_id(AppState& state) {
  state.workspace_id.set(std::nullopt);
}

std::uint64_t read_wake_counter(AppState& state) {
  return state.poll_generation.get();
}

}  // namespace

// Decides from its arguments alone, touching neither file nor service. A recording pass takes the
// valid ids of all kinds, whatever the preferences and the delivered set say.
NoticeSelection select_notices(const std::vector<RawNotice>& notices,
                               const std::set<std::string>& delivered, bool changes,
                               bool intelligence, bool focused, bool recording) {
  NoticeSelection selection;
  if (recording) {
    for (const auto& notice : notices) {
      if (is_uuid_text(notice.id)) selection.to_record.push_back(notice.id);
    }
    return selection;
  }
  if (!changes && !intelligence) return selection;
  std::set<std::string> seen;
  for (const auto& notice : notices) {
    if (!is_uuid_text(notice.id) || !is_uuid_text(notice.change_id)) continue;
    // Only the first notice with an id counts, even when its kind then passes it over.
    if (!seen.insert(notice.id).second) continue;
    if (delivered.count(notice.id)) continue;
    const bool wanted =
        (notice.kind == "intelligence" && intelligence) || (notice.kind == "change" && changes);
    if (!wanted) continue;
    selection.to_record.push_back(notice.id);
    // With the window in focus a wanted notice is recorded but gets no banner, so it does not pop
    // up once the focus is gone.
    if (!focused) selection.to_show.push_back(notice);
  }
  return selection;
}

bool main_window_focused(desktop::AppHandle& app) {
  auto window = main_window(app);
  if (!window) return false;
  auto visible = window->is_visible();
  auto focused = window->is_focused();
  // A query that fails counts as not focused, so in doubt the banner is shown.
  return visible.ok() && *visible && focused.ok() && *focused;
}

NotificationPoller::NotificationPoller(std::shared_ptr<AppState> state,
                                       std::shared_ptr<desktop::AppHandle> app,
                                       notify::NotificationService& service, PollerOptions options)
    : state_(std::move(state)),
      app_(std::move(app)),
      service_(service),
      options_(std::move(options)) {
  // Filled in here so that poll can call the getter without checking for an empty function.
  if (!options_.access_token) options_.access_token = &poller_access_token;
}

// Forgets the workspace: clicks on its banners then only bring the window back, and the next good
// page becomes a baseline again.
void NotificationPoller::end_without_reply() {
  clear_workspace_id(*state_);
  remembered_workspace_.reset();
  baseline_recorded_ = false;
}

bool NotificationPoller::poll() {
  AppState& state = *state_;
  if (state.quit_requested.load()) return false;

  // Taken before the preferences are read, so a wake during the rest of the poll makes the reply
  // stale and the following wait return at once.
  snapshot_ = read_wake_counter(state);
  if (snapshot_ != last_wake_) {
    end_without_reply();
    last_wake_ = snapshot_;
  }

  const auto path = notification_file_path(state.app_data_dir);
  const NotificationPreferences preferences = read_notification_preferences(path);
  if (!preferences.changes && !preferences.intelligence) return true;

  const NotificationPermission permission = notification_permission(service_, false);
  if (permission != NotificationPermission::granted) {
    // Remembered so that the first poll to find banners granted again starts with a baseline.
    last_permission_ = permission;
    return true;
  }
  // Whatever existed while banners were not allowed is not news now.
  if (last_permission_ != NotificationPermission::granted) baseline_recorded_ = false;
  last_permission_ = NotificationPermission::granted;

  const std::optional<std::string> token = options_.access_token(state);
  if (!token) {
    end_without_reply();
    return true;
  }
  if (!state.api_base_url || !state.api_client) return true;

  ApiRequest request{"GET",
                     *state.api_base_url + kNotificationsPath,
                     {{"accept", "application/json"},
                      {"authorization", "Bearer " + *token},
                      {"x-quorvane-request", "1"}},
                     std::nullopt};
  auto reply = execute_api_request(*state.api_client, *state.api_base_url, std::move(request));

  // A wake while the request ran may mean another user or workspace: the reply is stale.
  if (read_wake_counter(state) != snapshot_ || state.quit_requested.load() || !reply.ok()) {
    return true;
  }
  if (reply->status != 200 || !reply->workspace_id) return true;
  if (!is_valid_utf8(reply->body)) return true;

  const std::string workspace = *reply->workspace_id;
  // A change of workspace needs a new baseline, or the notices already waiting there would all be
  // announced at once.
  if (!remembered_workspace_ || *remembered_workspace_ != workspace) {
    remembered_workspace_ = workspace;
    baseline_recorded_ = false;
  }
  // Set only after the reply has passed the checks above, because click handling compares banners
  // with this value.
  state.workspace_id.set(workspace);

  const auto notices = read_notices(reply->body);
  const auto delivered = read_delivered(path, workspace);
  const bool focused = main_window_focused(*app_);
  const bool recording = !baseline_recorded_;
  const NoticeSelection selection = select_notices(notices, delivered, preferences.changes,
                                                   preferences.intelligence, focused, recording);

  if (recording) {
    // If the save fails the baseline stays open, and the next poll records again instead of
    // showing banners.
    baseline_recorded_ = save_delivered(path, workspace, selection.to_record).ok();
    return true;
  }

  std::vector<std::string> ids;
  for (const auto& notice : selection.to_show) {
    // A banner the service did not take is not recorded, so it is offered again.
    if (show_banner(service_, notice, workspace)) ids.push_back(notice.id);
  }
  for (const auto& id : selection.to_record) {
    // Adds the ids that were never meant to have a banner. If A and B are in both lists and the
    // service refuses B, only A is saved; with the window focused to_show is empty, so both are
    // saved.
    const bool among_shown = std::any_of(selection.to_show.begin(), selection.to_show.end(),
                                         [&](const RawNotice& notice) { return notice.id == id; });
    if (!among_shown) ids.push_back(id);
  }
  if (!ids.empty()) (void)save_delivered(path, workspace, ids);
  baseline_recorded_ = true;
  return true;
}

void NotificationPoller::wait() {
  // The mutex is held from the comparison until wait_for releases it, so a change of the counter
  // made under it cannot slip in between.
  std::unique_lock lock(state_->poll_generation.mutex());
  if (state_->poll_generation.value_while_held() != snapshot_) return;
  // Needs no condition: a wake or a spurious return merely starts the next poll early.
  state_->poll_wake.wait_for(lock, options_.interval);
}

void NotificationPoller::run() {
  while (poll()) wait();
}

void poll_notifications(std::shared_ptr<desktop::AppHandle> app,
                        notify::NotificationService& service, PollerOptions options) {
  app_state(*app);  // stops the process when start-up has not handed AppState over
  // Fetched before app is moved into the poller below.
  auto state = app->state().get<AppState>();
  NotificationPoller(std::move(state), std::move(app), service, std::move(options)).run();
}

}  // namespace quorvane
