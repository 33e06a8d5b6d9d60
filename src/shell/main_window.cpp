#include "src/shell/main_window.h"

#include "platform/desktop/pages/schemes.h"
#include "platform/url/url.h"

namespace quorvane {

bool is_app_origin(std::string_view address, std::string_view development_origin) {
  auto url = parse_url(address);
  if (!url) return false;
  if (!url->username().empty() || !url->password().empty()) return false;
  auto scheme = url->scheme();
  if (scheme == desktop::kInterfaceScheme || scheme == desktop::kAssetScheme) return true;
  // Nothing is served under the schemes' ".localhost" names here, and every ".localhost" name
  // resolves to this machine: over http or https, any local process's page would stand there.
  if (scheme != "http" && scheme != "https") return false;
  return !development_origin.empty() && url->origin() == development_origin;
}

bool allow_navigation(const std::string& address) {
  return is_app_origin(address);
}

desktop::WindowOptions main_window_options() {
  desktop::WindowOptions options;
  options.label = kMainWindowLabel;
  options.title = "Quorvane";
  options.width = 1280;
  options.height = 800;
  options.resizable = true;
  options.path = "/index.html";
  options.allow_navigation = allow_navigation;
  return options;
}

std::shared_ptr<desktop::Window> main_window(desktop::AppHandle& app) {
  return app.window(kMainWindowLabel);
}

void show_main_window(desktop::AppHandle& app) {
  auto window = main_window(app);
  if (!window) return;
  (void)window->unminimize();
  (void)window->show();
  (void)window->set_focus();
}

}  // namespace quorvane
