#include "src/lib/run.h"

#include <iostream>

#include "platform/desktop/application.h"
#include "platform/keychain/secret_service_keychain.h"
#include "platform/notify/notification_service.h"
#include "platform/opener/url_opener.h"
#include "platform/runtime/startup_trace.h"
#include "src/lib/built_in_defaults.h"
#include "src/lib/run_application.h"
#include "src/lib/start_up.h"

namespace quorvane {

void run() {
  // Before the services below start their threads: the environment changes it makes, and the
  // toolkit's start, are not safe beside them.
  desktop::prepare_environment();
  // The one opener, notification service and keychain of the process; the notification service's
  // thread and bus connection are ready before the first poll.
  DesktopServices services{make_system_url_opener(),
                           notify::start_session_bus_notification_service(),
                           make_secret_service_keychain()};
  mark_startup("desktop services started");
  run_application(start_up(built_in_defaults(), std::move(services), std::cerr));
}

}  // namespace quorvane
