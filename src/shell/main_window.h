#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/desktop/app_handle.h"
#include "platform/desktop/application.h"

namespace quorvane {

inline constexpr const char* kMainWindowLabel = "main";

// Whether an address may be shown in the main window: the application's own schemes (any host
// and path). A development run, whose pages come from its development address instead of the
// embedded ones, also names that address's origin ("http://127.0.0.1:1420"): exactly that origin
// is allowed besides. No other http or https page is ever shown, loopback and ".localhost" names
// included: any local process could serve it. Unparsable addresses and any user name or password
// are refused.
bool is_app_origin(std::string_view address, std::string_view development_origin = {});

// The main window's navigation filter. The program always shows its embedded pages: it makes no
// development run, so no development origin is allowed.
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
