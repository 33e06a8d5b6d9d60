#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "oauth/oauth_error.h"
#include "platform/base/loopback_listener.h"
#include "platform/base/result.h"
#include "platform/base/unique_fd.h"

namespace quorvane {

inline constexpr std::chrono::seconds kCallbackTimeout{180};

using CallbackResult = Result<std::string, OAuthError>;

// Serves the loopback redirect until one callback arrives or `timeout` passes, on the calling
// thread. Takes the listening socket (from open_loopback_listener) and closes it on every path.
// Only 127.0.0.1 may connect. Connections are read side by side, each with at most 8192 bytes,
// 2 seconds of silence and 10 seconds in all for its request head, so no client, however slow
// or many, keeps the browser's callback waiting; the first complete callback ends the wait.
// `timeout` bounds the whole wait.
CallbackResult wait_for_callback(UniqueFd listening_socket, std::string expected_state,
                                 std::chrono::milliseconds timeout);

// Writes the whole fixed page; every caller ignores a failure.
Status write_callback_page(int connection);

// The page's bytes, head and body.
std::string_view callback_page();

}  // namespace quorvane
