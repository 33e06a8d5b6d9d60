#pragma once

#include "platform/base/result.h"
#include "platform/runtime/blocking_pool.h"
#include "platform/runtime/job.h"

namespace quorvane {

// The process-wide pool for blocking work. Built on first use and never destroyed: its threads
// are not joined and end with the process.
BlockingPool& runtime_blocking_pool();

// Runs `job` on the process-wide pool. The job answers its caller itself (a CommandResponder
// carries the answer back to the main thread). Fails only when no thread can be started.
Status spawn_blocking(Job job);

}  // namespace quorvane
