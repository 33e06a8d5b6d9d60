#pragma once

#include <functional>
#include <string>

#include "src/shell/app_state.h"
#include "src/shell/command_dispatcher.h"

namespace quorvane {

// What desktop_config asks sign-in about, beside the flag signed_in. Sign-in provides both; the
// defaults (no sign-in module) answer false.
struct SignInProbe {
  // True when the clock gives a time and the token cache holds an access token still valid then.
  std::function<bool(AppState&)> holds_valid_cached_token;
  // The one silent restore of a run: false at once when automatic sign-in is off, the remembered
  // outcome after the first attempt; on success it sets signed_in and wakes the poller.
  std::function<bool(AppState&)> restore_saved_sign_in;
};

// The answer of desktop_config as JSON text, keys in the order the page expects:
// apiBaseUrl, oauthConfigured, signedIn, automaticSignIn, backgroundRunning. The command
// desktop_config (no arguments, never fails) answers it.
std::string desktop_config_answer(AppState& state, const SignInProbe& sign_in);

// Command set_automatic_sign_in {"enabled": boolean}: the marker file first, then the flag, so a
// failed save changes nothing. Makes no restore and signs nobody out.
void set_automatic_sign_in(CommandCall call);

}  // namespace quorvane
