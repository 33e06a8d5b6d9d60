#pragma once

#include "src/shell/command_dispatcher.h"

namespace quorvane {

// Every command the page may call, each with its handler and mode. Built once, before the window
// opens.
CommandTable build_command_table();

}  // namespace quorvane
