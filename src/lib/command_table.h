#pragma once

#include "src/shell/command_dispatcher.h"

namespace quorvane {

// Every command the page may call, each with its handler and mode. Built once, before the window
// opens.
CommandTable build_command_table();

// The program's dispatcher over build_command_table(), on the process-wide pool. Built on first
// use and never destroyed (its command thread ends with the process). Start-up registers its
// handler() with the application and attaches the application handle in the setup step.
CommandDispatcher& program_dispatcher();

}  // namespace quorvane
