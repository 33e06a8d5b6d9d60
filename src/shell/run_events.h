#pragma once

#include "platform/desktop/app_handle.h"
#include "platform/desktop/run_event.h"

namespace quorvane {

inline constexpr char kQuitMenuId[] = "quit-quorvane";

// The run-event handler of the event loop (main thread, one event at a time): keeps the program
// alive in the background while background running is on, and quits on the quit items.
void handle_run_event(desktop::AppHandle& app, desktop::RunEvent& event);

}  // namespace quorvane
