/*
 * Holds the process-wide lock for the settings files, the poller's wake signal and the lookup that
 * turns an application handle into the shared state.
 */
#include "src/shell/app_state.h"

namespace quorvane {

std::mutex settings_file_lock;

void wake_poller(AppState& state) {
  std::lock_guard<std::mutex> hold(state.poll_generation.mutex());
  // Changed under the lock poll_wake is used with, so no waiter misses it between its check and
  // its sleep.
  ++state.poll_generation.value_while_held();
  state.poll_wake.notify_all();
}

}  // namespace quorvane

#include <cstdio>
#include <cstdlib>

#include "platform/desktop/app_handle.h"

namespace quorvane {

AppState& app_state(desktop::AppHandle& app) {
  std::shared_ptr<AppState> state = app.state().get<AppState>();
  if (!state) {
    std::fputs("Quorvane: internal error: no managed state of type quorvane::AppState\n", stderr);
    std::abort();
  }
  // The state manager keeps it for the whole run.
  return *state;
}

}  // namespace quorvane
