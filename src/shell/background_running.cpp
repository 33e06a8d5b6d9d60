#include "src/shell/background_running.h"

#include "src/shell/app_state.h"
#include "src/shell/main_window.h"
#include "src/shell/menu_bar_icon.h"
#include "src/shell/private_state_files.h"
#include "src/shell/quitting.h"

namespace quorvane {

namespace {

// A window that cannot tell whether it is visible counts as hidden.
bool main_window_is_shown(desktop::AppHandle& app) {
  auto window = main_window(app);
  if (!window) return false;
  auto visible = window->is_visible();
  return visible.ok() && *visible;
}

}  // namespace

void set_background_running(CommandCall call) {
  AppState& state = app_state(call.app());
  auto enabled = call.read_boolean("enabled");
  if (!enabled) return call.reject(enabled.error());

  if (*enabled) {
    if (Status icon = create_menu_bar_icon(call.app()); !icon) return call.reject(icon.error());
  }
  // An icon created above stays even when the save fails: the flag is what counts.
  if (Status saved = write_background_running(state.app_data_dir, *enabled); !saved) {
    return call.reject(saved.error());
  }
  state.background_running.exchange(*enabled);
  if (*enabled) return call.resolve(nullptr);

  call.app().remove_tray(kMenuBarIconId);
  // Nothing would be left to bring the program back: a hidden window has no icon any more.
  if (!main_window_is_shown(call.app())) quit_application(call.app(), state);
  call.resolve(nullptr);
}

}  // namespace quorvane
