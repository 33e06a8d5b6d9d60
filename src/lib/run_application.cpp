#include "src/lib/run_application.h"

#include <cstdio>
#include <cstdlib>

namespace quorvane {

// Until the window is wired in, the program reports what it resolved and ends.
void run_application(std::shared_ptr<AppState> state) {
  std::printf("API base: %s\n",
              state->api_base_url ? state->api_base_url->c_str() : "not configured");
  std::printf("Sign-in: %s\n", state->oauth ? "configured" : "not configured");
  std::fflush(stdout);
  std::exit(0);
}

}  // namespace quorvane
