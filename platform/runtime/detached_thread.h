#pragma once

#include <functional>

namespace quorvane {

// Starts a detached thread with the default stack size and the given name (cut to the 15 bytes
// Linux keeps). False when the thread could not be started.
bool start_detached_thread(const char* name, std::function<void()> body);

}  // namespace quorvane
