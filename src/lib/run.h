#pragma once

namespace quorvane {

// The whole start-up. Never returns: the process ends inside the event loop.
[[noreturn]] void run();

}  // namespace quorvane
