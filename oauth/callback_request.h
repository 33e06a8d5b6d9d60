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

// application/x-www-form-urlencoded decoding of one name or value: "+" is a blank, "%" and two
// hex digits is that byte, and bytes that do not form UTF-8 become U+FFFD.
std::string decode_form_component(std::string_view encoded);

}  // namespace quorvane
