#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/result.h"
#include "platform/desktop/application.h"
#include "src/shell/app_state.h"
#include "src/shell/run_events.h"

namespace quorvane {

inline constexpr const char* kMenuNotCreated = "The application menu could not be created.";
inline constexpr const char* kMenuBarLinePrefix = "Quorvane menu bar: ";
inline constexpr const char* kNotificationThreadName = "quorvane-notifications";

// What setup needs from the modules above the shell (menu-bar icon, notifications); the shell
// cannot depend on them, so run_application hands them in.
struct SetupHooks {
  // Creates the menu-bar icon; the failure is one sentence.
  std::function<Status(desktop::AppHandle&)> create_menu_bar_icon;
  // Registers the banner-click handler with the notification service.
  std::function<void(std::shared_ptr<desktop::AppHandle>)> register_notification_click;
  // The body of the notification poller thread; runs until the process ends.
  std::function<void(std::shared_ptr<desktop::AppHandle>)> run_notification_poller;
  // Starts a detached thread; false when it could not be started. Tests replace it.
  std::function<bool(const char* name, std::function<void()> body)> start_thread;
};

// The application menu: "Quorvane" (About, Hide, Hide Others, "Quit Quorvane" Ctrl+Q), "Edit"
// and "Window".
std::vector<desktop::Submenu> application_menu(const std::string& app_name);

// The setup step: menu, main window, menu-bar icon when running in the background, banner
// clicks, poller. Fails with kMenuNotCreated or the framework's window error.
Status setup_app(desktop::SetupHandle& setup, AppState& state, const SetupHooks& hooks);

}  // namespace quorvane
