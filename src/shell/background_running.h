#pragma once

#include "src/shell/command_dispatcher.h"

namespace quorvane {

// Command set_background_running {"enabled": boolean}: adds the menu-bar icon, saves the setting,
// then changes the flag; turning it off removes the icon and quits when the window is not shown.
// Answers null or one sentence; a failure leaves the flag as it was.
void set_background_running(CommandCall call);

}  // namespace quorvane
