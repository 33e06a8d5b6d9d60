// Fuzzes the loopback listener's reading of one request head.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "oauth/callback_request.h"
#include "platform/base/text.h"
#include "platform/encoding/form_encoding.h"

namespace {
constexpr std::string_view kState = "Zk3uQ2l-b_Hn5xVjRr8mYc1TfW4gEiPo6dLsKqAS7a0";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  auto decision = quorvane::judge_callback_request(input, kState);
  using Action = quorvane::CallbackDecision::Action;
  // Fails both ways: on a finish that carries no outcome, and on an outcome attached to another
  // action.
  if ((decision.action == Action::finish) != decision.outcome.has_value()) std::abort();
  if (decision.outcome && decision.outcome->ok()) {
    const std::string& code = decision.outcome->value();
    // A failed outcome skips these checks; an accepted code must be 1 to 2048 bytes long.
    if (code.empty() || code.size() > 2048 || !quorvane::is_valid_utf8(code) ||
        quorvane::has_space_or_control(code))
      std::abort();
  }
  // The raw input also goes straight to the form decoder, so its output is checked even for bytes
  // that form no request.
  if (!quorvane::is_valid_utf8(quorvane::decode_form_component(input))) std::abort();
  return 0;
}
