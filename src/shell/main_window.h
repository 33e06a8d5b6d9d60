#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/desktop/app_handle.h"
#include "platform/desktop/application.h"

namespace quorvane {

inline constexpr const char* kMainWindowLabel = "main";

// Whether an address may be shown in the main window: the application's own schemes (any host
// and path), or http/https on the application's local host names, "127.0.0.1" or "localhost"
// (port and path play no part). Unparsable addresses and any user name or password are refused.
bool is_app_origin(std::string_view address);

// The main window's navigation filter.
bool allow_navigation(const std::string& address);

// The main window's settings: label "main", the embedded index page, "Quorvane", 1280 by 800,
// resizable, filtered by allow_navigation.
desktop::WindowOptions main_window_options();

// The window labelled "main", or null when there is none.
std::shared_ptr<desktop::Window> main_window(desktop::AppHandle& app);

// Un-minimizes, shows and focuses the main window, in this order; each failure is ignored and
// the next step still tried. Nothing happens without a window. Callable from any thread.
void show_main_window(desktop::AppHandle& app);

}  // namespace quorvane
