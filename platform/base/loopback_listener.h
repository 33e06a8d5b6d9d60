#pragma once

#include <cstdint>

#include "platform/base/result.h"
#include "platform/base/unique_fd.h"

namespace quorvane {

struct LoopbackListener {
  UniqueFd socket;  // IPv4 TCP, bound to 127.0.0.1, listening, non-blocking, close-on-exec
  std::uint16_t port = 0;
};

// A listening socket on 127.0.0.1 and a port the system chose. The failure names the step and
// the system's reason.
Result<LoopbackListener> open_loopback_listener();

}  // namespace quorvane
