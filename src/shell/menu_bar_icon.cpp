/*
 * Adds the tray icon and its two-item menu at most once: when an icon with this id is already
 * registered, the call succeeds and changes nothing.
 */
#include "src/shell/menu_bar_icon.h"

namespace quorvane {

Status create_menu_bar_icon(desktop::AppHandle& app) {
  if (app.find_tray(kMenuBarIconId)) return {};
  desktop::TrayOptions options;
  options.id = kMenuBarIconId;
  options.menu = {{kTrayOpenId, "Open Quorvane", true}, {kTrayQuitId, "Quit Quorvane", true}};
  options.tooltip = "Quorvane";
  options.icon = app.default_window_icon();
  options.menu_on_left_click = true;
  if (!app.create_tray(options)) return Failure{kMenuBarIconFailed};
  return {};
}

}  // namespace quorvane
