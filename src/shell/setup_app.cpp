/*
 * Builds the application menu and brings the program up in a fixed order. A menu or window that
 * cannot be created ends setup with a failure, and the later steps are skipped. Everything after
 * that is optional: empty hooks are passed over, and a failing icon costs one line on stderr.
 */
#include "src/shell/setup_app.h"

#include <cstdio>

#include "platform/runtime/detached_thread.h"
#include "src/shell/main_window.h"

namespace quorvane {

namespace {

using Kind = desktop::MenuItem::Kind;

desktop::MenuItem item(Kind kind) {
  desktop::MenuItem entry;
  entry.kind = kind;
  return entry;
}

}  // namespace

std::vector<desktop::Submenu> application_menu(const std::string& app_name) {
  // A custom item with its own id, so that choosing it reaches on_menu_event and quits through
  // quit_application even while background running is on.
  desktop::MenuItem quit;
  quit.kind = Kind::custom;
  quit.id = kQuitMenuId;
  quit.text = "Quit Quorvane";
  quit.accelerator = "CmdOrCtrl+Q";
  quit.enabled = true;
  return {
      {app_name,
       {item(Kind::about), item(Kind::separator), item(Kind::hide), item(Kind::hide_others),
        item(Kind::separator), quit},
       true},
      {"Edit",
       {item(Kind::undo), item(Kind::redo), item(Kind::separator), item(Kind::cut),
        item(Kind::copy), item(Kind::paste), item(Kind::select_all)},
       true},
      {"Window", {item(Kind::minimize), item(Kind::separator), item(Kind::close_window)}, true},
  };
}

Status setup_app(desktop::SetupHandle& setup, AppState& state, const SetupHooks& hooks) {
  desktop::AppHandle& app = setup.app();
  if (!setup.set_menu(application_menu(app.name())).ok()) return Failure{kMenuNotCreated};

  auto window = setup.create_window(main_window_options());
  if (!window.ok()) return Failure{window.error()};

  if (state.background_running.load() && hooks.create_menu_bar_icon) {
    Status icon = hooks.create_menu_bar_icon(app);
    if (!icon.ok()) {
      std::fprintf(stderr, "%s%s\n", kMenuBarLinePrefix, icon.error().c_str());
    }
  }

  // Clicks are registered before the poller can show the first banner.
  if (hooks.register_notification_click) hooks.register_notification_click(setup.shared_app());

  if (hooks.run_notification_poller) {
    // The thread may outlive this call, so its body holds copies of the poller function and of the
    // shared application handle, not references to hooks or app.
    auto start = hooks.start_thread ? hooks.start_thread : start_detached_thread;
    // A poller that cannot start only means no banners in this run.
    (void)start(kNotificationThreadName, [poller = hooks.run_notification_poller,
                                          app = setup.shared_app()] { poller(app); });
  }
  return {};
}

}  // namespace quorvane
