/*
 * Fills the defaults from the build settings, joining the client id from two pieces; start_up()
 * then resolves them into the running configuration.
 */
#include "src/lib/built_in_defaults.h"

#include "src/lib/build_settings.h"

namespace quorvane {

BuiltInDefaults built_in_defaults() {
  BuiltInDefaults defaults;
  defaults.api_base_url = QUORVANE_DEFAULT_API_BASE_URL;
  defaults.oauth_issuer = QUORVANE_DEFAULT_OAUTH_ISSUER;
  defaults.oauth_client_id =
      std::string(QUORVANE_DEFAULT_CLIENT_ID_HEAD) + QUORVANE_DEFAULT_CLIENT_ID_TAIL;
  return defaults;
}

}  // namespace quorvane
