/*
 * Records the quit before requesting the exit, so keeps_running_in_background already answers
 * false for whatever the request sets off.
 */
#include "src/shell/quitting.h"

namespace quorvane {

void quit_application(desktop::AppHandle& app, AppState& state) {
  state.quit_requested.exchange(true);
  app.request_exit(0);
}

bool keeps_running_in_background(const AppState& state) {
  return state.background_running.load() && !state.quit_requested.load();
}

}  // namespace quorvane
