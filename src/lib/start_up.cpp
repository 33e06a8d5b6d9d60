/*
 * Gathers what the program needs before its event loop starts and returns it as one shared
 * AppState. Configuration is resolved first, then the saved settings are read from the data
 * directory, the network clients are made, and the desktop services are moved in from the caller.
 */
#include "src/lib/start_up.h"

#include "platform/base/home_directory.h"
#include "src/shell/private_state_files.h"
#include "src/shell/request_executor.h"
#include "src/signin/token_cache.h"
#include "src/signin/token_endpoint.h"

namespace quorvane {

std::filesystem::path application_data_directory() {
  // Without a home, the working directory stands in.
  return std::filesystem::path(home_directory().value_or(".")) / "Library" / "Application Support" /
         "io.quorvane.app";
}

std::shared_ptr<AppState> start_up(const BuiltInDefaults& defaults, DesktopServices services,
                                   std::ostream& errors) {
  ResolvedConfiguration configuration = resolve_configuration(defaults);
  // A configuration failure is reported, flushed at once, and does not stop the start; the state
  // is still built from what was resolved.
  if (configuration.failure) {
    errors << kConfigurationLinePrefix << *configuration.failure << '\n' << std::flush;
  }

  StartupValues values;
  values.api_base_url = std::move(configuration.api_base_url);
  values.oauth = std::move(configuration.oauth);
  // Set before the lines below, which derive the settings file's path from it and read the saved
  // choices there.
  values.app_data_dir = application_data_directory();
  values.automatic_sign_in_path = values.app_data_dir / kAutomaticSignInFileName;
  values.automatic_sign_in = read_automatic_sign_in(values.automatic_sign_in_path);
  values.background_running = read_background_running(values.app_data_dir);
  values.http_agent = make_token_endpoint_client(kTokenEndpointTimeout);
  values.api_client = make_api_client();
  values.opener = std::move(services.opener);
  values.notifications = std::move(services.notifications);
  values.keychain = std::move(services.keychain);
  values.token_cache = std::make_shared<TokenCache>();
  return std::make_shared<AppState>(std::move(values));
}

}  // namespace quorvane
