/*
 * Checks what a click on a notification does: nothing, bring the main window forward, or also send
 * the page an event naming the change to open. The outcome depends on the action, on the ids
 * stored in the banner and on the workspace held in AppState. Each case sets the workspace, passes
 * a ClickReport to handle_notification_click and reads the calls recorded by the fake window and
 * the events recorded by the fake app.
 */
#include "src/notifications/notification_click.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/desktop/fake_app_handle.h"
#include "platform/notify/fake_notification_service.h"
#include "src/shell/app_state.h"

namespace quorvane {
namespace {

const std::string kWorkspace = "a1b2c3d4-0000-4000-8000-00000000000a";
const std::string kChange = "0b6f1f3e-0000-4000-8000-0000000000c1";
const std::string kNotification = "0b6f1f3e-0000-4000-8000-0000000000e1";

// An app with a main window and a managed AppState. The order of the members matters: window is
// created through app, so app must be declared first.
struct Fixture {
  Fixture() {
    state = std::make_shared<AppState>(StartupValues{});
    app->state().manage(state);
    // The window starts hidden, unfocused and minimized, so bringing it forward takes all three
    // window calls.
    window->set_state(/*visible=*/false, /*focused=*/false, /*minimized=*/true);
  }
  std::shared_ptr<desktop::FakeAppHandle> app = std::make_shared<desktop::FakeAppHandle>();
  std::shared_ptr<desktop::FakeWindow> window = app->add_window("main");
  std::shared_ptr<AppState> state;
};

notify::ClickReport tap(std::map<std::string, nlohmann::json> extras) {
  return {"tap", notify::Banner{"Title", "Change: Acme", std::move(extras)}};
}

// The parameters are JSON values rather than strings so that a case can put null, a number or a
// list where an id belongs.
std::map<std::string, nlohmann::json> ids(nlohmann::json workspace = kWorkspace,
                                          nlohmann::json change = kChange,
                                          nlohmann::json notification = kNotification) {
  return {{"workspaceId", workspace}, {"changeId", change}, {"notificationId", notification}};
}

TEST(NotificationClickTest, DecidesBetweenNothingWindowAndOpening) {
  enum Outcome { nothing, window_only, window_and_open };
  struct Case {
    const char* name;
    std::optional<std::string> current;
    notify::ClickReport report;
    Outcome outcome;
    // Built from the lower-case id, so the case that sends the change id in capitals passes only
    // if the handler lowers it.
    std::string href = "/changes/" + kChange;
  };
  // Takes the map by value, so the erase changes a copy and the caller's ids stay whole.
  auto with = [](std::map<std::string, nlohmann::json> m, const std::string& drop) {
    m.erase(drop);
    return m;
  };
  const std::string upper_change = "0B6F1F3E-0000-4000-8000-0000000000C1";
  // A missing or mistyped id, or a notification id that is no UUID, stops the click entirely. A
  // foreign workspace or a malformed change id still shows the window but opens nothing. Equal
  // workspaces are not enough: "a1b2c3d4" on both sides matches but is no UUID, so only the window
  // comes forward.
  const std::vector<Case> cases = {
      {"current workspace", kWorkspace, tap(ids()), window_and_open},
      {"workspace in capitals", kWorkspace, tap(ids("A1B2C3D4-0000-4000-8000-00000000000A")),
       window_and_open},
      {"change id in capitals is lowered", kWorkspace, tap(ids(kWorkspace, upper_change)),
       window_and_open},
      {"other action", kWorkspace, {"dismiss", tap(ids()).banner}, nothing},
      {"no banner data", kWorkspace, {"tap", std::nullopt}, nothing},
      {"no named values", kWorkspace, tap({}), nothing},
      {"missing workspace", kWorkspace, tap(with(ids(), "workspaceId")), nothing},
      {"missing change", kWorkspace, tap(with(ids(), "changeId")), nothing},
      {"missing notification", kWorkspace, tap(with(ids(), "notificationId")), nothing},
      {"workspace not text", kWorkspace, tap(ids(nullptr)), nothing},
      {"change not text", kWorkspace, tap(ids(kWorkspace, 17)), nothing},
      {"notification not text", kWorkspace, tap(ids(kWorkspace, kChange, nlohmann::json::array())),
       nothing},
      {"no current workspace", std::nullopt, tap(ids()), window_only},
      {"other workspace", "b1b2c3d4-0000-4000-8000-00000000000b", tap(ids()), window_only},
      {"current workspace not UUID text", "a1b2c3d4", tap(ids("a1b2c3d4")), window_only},
      {"banner workspace longer", kWorkspace, tap(ids(kWorkspace + "0")), window_only},
      {"change id not UUID text", kWorkspace, tap(ids(kWorkspace, "change-1")), window_only},
      {"notification id not UUID text", kWorkspace, tap(ids(kWorkspace, kChange, "notification-1")),
       nothing},
  };
  for (const auto& c : cases) {
    // A new fixture for each case, because the recorded calls and events would otherwise add up.
    Fixture f;
    f.state->workspace_id.set(c.current);
    handle_notification_click(*f.app, c.report);

    const bool shown = !f.window->calls().empty();
    EXPECT_EQ(shown, c.outcome != nothing) << c.name;
    if (shown) {
      // Comparing the whole list fixes the order as well: the window is restored and shown before
      // it is given the focus.
      EXPECT_EQ(f.window->calls(), (std::vector<std::string>{"unminimize", "show", "set_focus"}))
          << c.name;
    }
    auto events = f.app->events();
    if (c.outcome == window_and_open) {
      ASSERT_EQ(events.size(), 1u) << c.name;
      EXPECT_EQ(events[0].name, "native-notification-open");
      // Compares the serialized payload, so an additional member would fail as well as a wrong
      // value.
      EXPECT_EQ(events[0].payload.dump(),
                R"({"href":")" + c.href + R"(","notificationId":")" + kNotification + R"("})")
          << c.name;
    } else {
      EXPECT_TRUE(events.empty()) << c.name;
    }
  }
}

// Unlike the change id, which is lowered for the address, the notification id reaches the page in
// the letters the banner carried.
TEST(NotificationClickTest, NotificationIdIsPassedOnUnchanged) {
  Fixture f;
  f.state->workspace_id.set(kWorkspace);
  const std::string upper = "0B6F1F3E-0000-4000-8000-0000000000E1";
  handle_notification_click(*f.app, tap(ids(kWorkspace, kChange, upper)));
  ASSERT_EQ(f.app->events().size(), 1u);
  EXPECT_EQ(f.app->events()[0].payload["notificationId"], upper);
}

TEST(NotificationClickTest, FailedEmissionStillShowsTheWindow) {
  Fixture f;
  f.state->workspace_id.set(kWorkspace);
  f.app->set_fail_emit(true);
  handle_notification_click(*f.app, tap(ids()));
  // The three calls are unminimize, show and set_focus; a failed event must not cut them short.
  EXPECT_EQ(f.window->calls().size(), 3u);
}

TEST(NotificationClickTest, ClickWithoutMainWindowDoesNotFail) {
  Fixture f;
  f.app->remove_window("main");
  f.state->workspace_id.set(kWorkspace);
  handle_notification_click(*f.app, tap(ids()));
  // The event does not depend on the window: it is sent even though there is nothing to bring
  // forward.
  EXPECT_EQ(f.app->events().size(), 1u);
}

TEST(NotificationClickTest, RegisteredHandlerHearsTheServiceClicks) {
  Fixture f;
  f.state->workspace_id.set(kWorkspace);
  notify::FakeNotificationService service;
  register_notification_click(service, f.app);
  // The click goes through the service, so this passes only if registration connected the handler
  // to it and to this app.
  service.click(tap(ids()));
  EXPECT_EQ(f.app->events().size(), 1u);
  EXPECT_FALSE(f.window->minimized());
}

}  // namespace
}  // namespace quorvane
