#pragma once

#include "platform/base/result.h"
#include "platform/desktop/app_handle.h"

namespace quorvane {

inline constexpr char kMenuBarIconId[] = "quorvane-background";
inline constexpr char kTrayOpenId[] = "tray-open";
inline constexpr char kTrayQuitId[] = "tray-quit";
inline constexpr char kMenuBarIconFailed[] = "The menu bar icon could not be created.";

// Registers the menu-bar icon with the application unless it is there already. The application
// keeps it until it is removed by its id; its items reach handle_run_event as menu events.
// Fails with kMenuBarIconFailed, registering nothing.
Status create_menu_bar_icon(desktop::AppHandle& app);

}  // namespace quorvane
