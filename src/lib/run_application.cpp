#include "src/lib/run_application.h"

#include <cstdio>
#include <cstdlib>

#include "app-config/application_context.h"
#include "platform/desktop/application.h"
#include "platform/notify/notification_service.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/startup_trace.h"
#include "src/lib/command_table.h"
#include "src/notifications/notification_click.h"
#include "src/notifications/notification_poller.h"
#include "src/shell/menu_bar_icon.h"
#include "src/shell/run_events.h"
#include "src/shell/setup_app.h"
#include "src/signin/token_getter.h"

namespace quorvane {

namespace {

[[noreturn]] void failed_to_start(const std::string& error) {
  std::fprintf(stderr, "Quorvane failed to start: %s\n", error.c_str());
  std::exit(1);
}

// The setup step's parts from above the shell, all on the one notification service the banners
// go through.
SetupHooks setup_hooks(notify::NotificationService& notifications) {
  SetupHooks hooks;
  hooks.create_menu_bar_icon = create_menu_bar_icon;
  hooks.register_notification_click = [&notifications](std::shared_ptr<desktop::AppHandle> app) {
    register_notification_click(notifications, std::move(app));
  };
  hooks.run_notification_poller = [&notifications](std::shared_ptr<desktop::AppHandle> app) {
    poll_notifications(std::move(app), notifications);
  };
  return hooks;
}

}  // namespace

void run_application(std::shared_ptr<AppState> state) {
  mark_startup("program started");
  // The saved sign-in is read while the window is built and its page loads, not after the page
  // asks for it.
  start_saved_sign_in_restore(state);
  auto context = app_config::application_context();
  if (!context.ok()) failed_to_start(context.error());
  auto built = desktop::build_application(*context);
  if (!built.ok()) failed_to_start(built.error());
  desktop::Application& app = **built;

  notify::NotificationService& notifications = *state->notifications;
  app.state().manage(state);
  // Lives as long as the process: this function never returns.
  CommandDispatcher dispatcher(build_command_table(), runtime_blocking_pool());
  app.on_command(dispatcher.handler());
  app.on_setup([state, &dispatcher, &notifications](desktop::SetupHandle& setup) {
    // Commands may arrive as soon as the window loads its page.
    dispatcher.attach(setup.shared_app());
    return setup_app(setup, *state, setup_hooks(notifications));
  });
  std::exit(app.run(handle_run_event));
}

}  // namespace quorvane
