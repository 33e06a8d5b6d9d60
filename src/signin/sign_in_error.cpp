/*
 * Maps each failure kind to the sentence for the page. Several kinds share a sentence, so the kind
 * cannot be told from the text; code that has to branch, as sign_in does, must compare the kind
 * before converting it.
 */
#include "src/signin/sign_in_error.h"

namespace quorvane {

std::string_view sign_in_error_message(SignInError kind) {
  switch (kind) {
    case SignInError::not_configured:
      return "Sign-in is not configured.";
    case SignInError::timed_out:
      return "Sign-in timed out.";
    case SignInError::cancelled:
      return "Sign-in was cancelled.";
    case SignInError::refresh_rejected:
    case SignInError::network_failed:
      return "The saved sign-in could not be refreshed.";
    case SignInError::sign_in_required:
      return "Sign in again to continue.";
    case SignInError::revocation_failed:
      return "This computer is signed out. The sign-in grant could not be revoked.";
    case SignInError::keychain_unavailable:
      return "Quorvane could not access the saved sign-in on this computer.";
    case SignInError::browser_unavailable:
      return "The browser could not be opened.";
    // These kinds leave the switch for the general sentence below. They are listed instead of
    // covered by a default label, so that a compiler which checks enum switches can report a new
    // kind.
    case SignInError::state_mismatch:
    case SignInError::exchange_rejected:
    case SignInError::token_response_invalid:
    case SignInError::listener_failed:
    case SignInError::callback_invalid:
    case SignInError::random_unavailable:
      break;
  }
  return "Sign-in could not be completed.";
}

}  // namespace quorvane
