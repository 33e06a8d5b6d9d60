#pragma once

#include <memory>

#include "src/shell/app_state.h"

namespace quorvane {

// Hands the state to the desktop framework, registers the command dispatcher and the setup
// step, builds the application and runs its event loop. Does not return.
[[noreturn]] void run_application(std::shared_ptr<AppState> state);

}  // namespace quorvane
