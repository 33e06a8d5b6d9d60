#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "oauth/oauth_error.h"
#include "platform/base/result.h"
#include "platform/crypto/constant_time_equal.h"

namespace quorvane {

// What the listener does with the bytes one connection sent.
struct CallbackDecision {
  enum class Action {
    close_silently,  // incomplete, not UTF-8: no answer, keep waiting
    answer_page,     // not a GET of the callback path: answer the page, keep waiting
    finish,          // answer the page and end the wait with `outcome`
  };
  Action action = Action::close_silently;
  std::optional<Result<std::string, OAuthError>> outcome;  // set only for finish
};

// Judges one received request head (everything read from the connection, at most the buffer).
// Pure, so that it can be tested and fuzzed without sockets.
CallbackDecision judge_callback_request(std::string_view received, std::string_view expected_state);

}  // namespace quorvane
