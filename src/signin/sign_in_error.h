#pragma once

#include <string_view>

namespace quorvane {

// Every way a sign-in operation can fail. Only the sentence ever reaches the page.
enum class SignInError {
  not_configured,
  timed_out,
  state_mismatch,
  cancelled,
  exchange_rejected,
  refresh_rejected,
  sign_in_required,
  revocation_failed,
  keychain_unavailable,
  network_failed,
  token_response_invalid,
  listener_failed,
  browser_unavailable,
  callback_invalid,
  random_unavailable,
};

std::string_view sign_in_error_message(SignInError kind);

// Sentences answered directly, not through a kind.
inline constexpr std::string_view kSignInInProgress = "Sign-in is already in progress.";
inline constexpr std::string_view kSignInLockBroken = "Sign-in could not be completed.";
inline constexpr std::string_view kCredentialsLockBroken = "Saved sign-in could not be stored.";
inline constexpr std::string_view kRefreshEndedWithoutResult =
    "The saved sign-in could not be refreshed.";

}  // namespace quorvane
