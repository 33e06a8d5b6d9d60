#pragma once

namespace quorvane {

// How the loopback client's own steps fail. The sign-in that uses it turns each into the
// sentence the page sees.
enum class OAuthError {
  timed_out,           // no usable callback before the deadline
  state_mismatch,      // the callback's state is not the one sent
  cancelled,           // the user refused at the issuer
  callback_invalid,    // a malformed or repeated callback
  listener_failed,     // the listening socket could not be set up or failed
  random_unavailable,  // the secure random source failed
};

}  // namespace quorvane
