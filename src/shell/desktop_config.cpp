/*
 * Answers the page's question about configuration and sign-in state, and stores the automatic
 * sign-in choice. The answer is not a pure read: finding out whether the user is signed in can
 * start the silent restore.
 */
#include "src/shell/desktop_config.h"

#include <nlohmann/json.hpp>

#include "src/shell/private_state_files.h"

namespace quorvane {

namespace {

bool is_signed_in(AppState& state, const SignInProbe& sign_in) {
  // Goes from cheapest to dearest and stops at the first yes, so the restore runs only when flag
  // and cache both say no. An unset probe counts as no, since calling an empty std::function
  // throws.
  if (state.signed_in.load()) return true;
  if (sign_in.holds_valid_cached_token && sign_in.holds_valid_cached_token(state)) return true;
  return sign_in.restore_saved_sign_in && sign_in.restore_saved_sign_in(state);
}

}  // namespace

std::string desktop_config_answer(AppState& state, const SignInProbe& sign_in) {
  nlohmann::ordered_json answer;
  answer["apiBaseUrl"] = state.api_base_url ? nlohmann::ordered_json(*state.api_base_url)
                                            : nlohmann::ordered_json(nullptr);
  answer["oauthConfigured"] = state.oauth != nullptr;
  answer["signedIn"] = is_signed_in(state, sign_in);
  // Read after the restore, which may have changed them.
  answer["automaticSignIn"] = state.automatic_sign_in.load();
  answer["backgroundRunning"] = state.background_running.load();
  // With the replace handler, bytes that are not UTF-8 become U+FFFD instead of making dump throw.
  return answer.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void set_automatic_sign_in(CommandCall call) {
  AppState& state = app_state(call.app());
  auto enabled = call.read_boolean("enabled");
  if (!enabled) return call.reject(enabled.error());
  if (Status saved = write_automatic_sign_in(state.automatic_sign_in_path, *enabled); !saved) {
    return call.reject(saved.error());
  }
  state.automatic_sign_in.exchange(*enabled);
  call.resolve(nullptr);
}

}  // namespace quorvane
