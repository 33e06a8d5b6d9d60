#pragma once

#include "platform/desktop/app_handle.h"
#include "src/shell/app_state.h"

namespace quorvane {

// The program's own quit: marks it for good (run events and the poller stop holding on) and asks
// the application to exit with code 0. That request carries its code, so nothing holds it back.
void quit_application(desktop::AppHandle& app, AppState& state);

// Whether closing the window and the framework's own exit request are held back: background
// running is on and no quit was asked for.
bool keeps_running_in_background(const AppState& state);

}  // namespace quorvane
