#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "oauth/oauth_error.h"
#include "platform/base/result.h"
#include "platform/base/unique_fd.h"

namespace quorvane {

inline constexpr std::chrono::seconds kCallbackTimeout{180};

struct LoopbackListener {
  UniqueFd socket;  // IPv4 TCP, bound to 127.0.0.1, listening
  std::uint16_t port = 0;
};

// A listening socket on 127.0.0.1 and a port the system chose; listener_failed otherwise.
Result<LoopbackListener, OAuthError> open_loopback_listener();

// Serves the loopback redirect until one callback arrives or `timeout` passes. Takes the
// listening socket and closes it on every path. Only 127.0.0.1 may connect; each connection gets
// at most 8192 bytes and 2 seconds of silence per read. `timeout` bounds the whole wait, however
// slowly a connection sends.
Result<std::string, OAuthError> wait_for_callback(UniqueFd listening_socket,
                                                  std::string expected_state,
                                                  std::chrono::milliseconds timeout);

// Writes the whole fixed page; every caller ignores a failure.
Status write_callback_page(int connection);

// The page's bytes, head and body.
std::string_view callback_page();

}  // namespace quorvane

namespace quorvane {

using CallbackResult = Result<std::string, OAuthError>;

// The listener thread's body: runs the wait and leaves its outcome in `result` for the joiner.
void run_listener(UniqueFd listening_socket, std::string expected_state,
                  std::chrono::milliseconds timeout, std::optional<CallbackResult>& result);

}  // namespace quorvane
