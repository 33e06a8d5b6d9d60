#pragma once

#include <filesystem>
#include <memory>
#include <ostream>

#include "src/shell/app_state.h"
#include "src/shell/configuration.h"

namespace quorvane {

// "<home>/Library/Application Support/io.quorvane.app", home by the home-directory rule ("."
// without one).
std::filesystem::path application_data_directory();

// The services that reach the desktop itself: run() starts the real ones, tests pass their own.
struct DesktopServices {
  std::shared_ptr<UrlOpener> opener;
  std::shared_ptr<notify::NotificationService> notifications;
  std::shared_ptr<Keychain> keychain;
};

// Everything start-up does before the framework takes over: resolves and validates the
// configuration (a failure is one line on `errors`), reads the two markers, and builds the
// token-endpoint client, the service-request client, the empty token cache and the state with
// the desktop services in it. Writes nothing to disk.
std::shared_ptr<AppState> start_up(const BuiltInDefaults& defaults, DesktopServices services,
                                   std::ostream& errors);

}  // namespace quorvane
