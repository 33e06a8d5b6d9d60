#include "src/lib/run_application.h"

#include <cstdio>
#include <cstdlib>

#include "app-config/application_context.h"
#include "platform/desktop/application.h"
#include "platform/notify/notification_service.h"
#include "src/lib/command_table.h"
#include "src/notifications/notification_click.h"
#include "src/notifications/notification_poller.h"
#include "src/shell/menu_bar_icon.h"
#include "src/shell/run_events.h"
#include "src/shell/setup_app.h"

namespace quorvane {

namespace {

[[noreturn]] void failed_to_start(const std::string& error) {
  std::fprintf(stderr, "Quorvane failed to start: %s\n", error.c_str());
  std::exit(1);
}

// Plug point of background notifications: the notification service the banners go through.
// Started here so that its thread and bus connection are ready before the first poll.
void register_notification_service(desktop::Application&) {
  (void)notify::desktop_notification_service();
}

// Where later parts plug into the setup step.
SetupHooks setup_hooks() {
  SetupHooks hooks;
  hooks.create_menu_bar_icon = create_menu_bar_icon;
  // Background notifications: the banner-click handler and the poller's thread body.
  hooks.register_notification_click = [](std::shared_ptr<desktop::AppHandle> app) {
    register_notification_click(notify::desktop_notification_service(), std::move(app));
  };
  hooks.run_notification_poller = [](std::shared_ptr<desktop::AppHandle> app) {
    poll_notifications(std::move(app), notify::desktop_notification_service());
  };
  return hooks;
}

}  // namespace

void run_application(std::shared_ptr<AppState> state) {
  auto context = app_config::application_context();
  if (!context.ok()) failed_to_start(context.error());
  auto built = desktop::build_application(*context);
  if (!built.ok()) failed_to_start(built.error());
  desktop::Application& app = **built;

  register_notification_service(app);
  app.state().manage(state);
  CommandDispatcher& dispatcher = program_dispatcher();
  app.on_command(dispatcher.handler());
  app.on_setup([state, &dispatcher](desktop::SetupHandle& setup) {
    // Commands may arrive as soon as the window loads its page.
    dispatcher.attach(setup.shared_app());
    return setup_app(setup, *state, setup_hooks());
  });
  std::exit(app.run(handle_run_event));
}

}  // namespace quorvane
