#include "src/shell/app_state.h"

namespace quorvane {

void wake_poller(AppState& state) {
  std::lock_guard<std::mutex> hold(state.poll_generation.mutex());
  ++state.poll_generation.value_while_held();
  state.poll_wake.notify_all();
}

}  // namespace quorvane
