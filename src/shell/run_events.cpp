/*
 * Dispatches each run event to its handler by type; kinds not named here are ignored. Closing the
 * main window and the framework's exit request both depend on keeps_running_in_background, so with
 * background running on, a close merely hides the window. The quit items set the quit mark first,
 * after which neither is held back.
 */
#include "src/shell/run_events.h"

#include <string>
#include <type_traits>
#include <variant>

#include "src/shell/app_state.h"
#include "src/shell/main_window.h"
#include "src/shell/menu_bar_icon.h"
#include "src/shell/quitting.h"

namespace quorvane {

namespace {

void on_exit_requested(desktop::AppHandle& app, desktop::ExitRequested& exit) {
  // Only the framework's own request (the last window closed) is held back; the program's own
  // quit carries a code and always goes through.
  if (exit.code()) return;
  if (keeps_running_in_background(app_state(app))) exit.prevent_exit();
}

void on_close_requested(desktop::AppHandle& app, desktop::CloseRequested& close) {
  // Other windows close as usual.
  if (close.label() != kMainWindowLabel) return;
  if (!keeps_running_in_background(app_state(app))) return;
  // The close is refused first; if hiding then fails, the window stays open and the program goes
  // on.
  close.prevent_close();
  if (auto window = main_window(app)) (void)window->hide();
}

void on_menu_event(desktop::AppHandle& app, const desktop::MenuEvent& menu) {
  if (menu.id == kTrayQuitId || menu.id == kQuitMenuId) {
    quit_application(app, app_state(app));
  } else if (menu.id == kTrayOpenId) {
    show_main_window(app);
  }
}

}  // namespace

void handle_run_event(desktop::AppHandle& app, desktop::RunEvent& event) {
  std::visit(
      [&](auto& e) {
        using Event = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<Event, desktop::ExitRequested>) {
          on_exit_requested(app, e);
        } else if constexpr (std::is_same_v<Event, desktop::CloseRequested>) {
          on_close_requested(app, e);
        } else if constexpr (std::is_same_v<Event, desktop::MenuEvent>) {
          on_menu_event(app, e);
        } else if constexpr (std::is_same_v<Event, desktop::Reopen>) {
          // A reopen while some window is visible changes nothing.
          if (!e.has_visible_windows) show_main_window(app);
        }
      },
      event);
}

}  // namespace quorvane
