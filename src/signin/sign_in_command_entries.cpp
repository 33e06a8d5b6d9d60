/*
 * Connects the sign-in functions to the command channel: a command takes the AppState from its
 * call, runs the matching function and answers by resolving on success or rejecting with the
 * failure's sentence.
 */
#include "src/signin/sign_in_command_entries.h"

#include "src/shell/app_state.h"
#include "src/signin/sign_in_commands.h"
#include "src/signin/token_cache.h"
#include "src/signin/token_getter.h"
#include "src/signin/unix_clock.h"

namespace quorvane {
namespace {

void answer_null_or_sentence(const CommandCall& call, const Result<void, std::string>& done) {
  if (done) {
    call.resolve(nullptr);
  } else {
    call.reject(done.error());
  }
}

}  // namespace

void sign_in_command(CommandCall call) {
  auto result = sign_in(app_state(call.app()));
  if (!result) return call.reject(result.error());
  call.resolve_json_text(write_sign_in_reply(*result));
}

void sign_in_browser_command(CommandCall call) {
  answer_null_or_sentence(call, sign_in_browser(app_state(call.app())));
}

void switch_organization_command(CommandCall call) {
  answer_null_or_sentence(call, switch_organization(app_state(call.app())));
}

void sign_out_command(CommandCall call) {
  auto result = sign_out(app_state(call.app()));
  if (!result) return call.reject(result.error());
  call.resolve_json_text(write_sign_out_reply(*result));
}

void access_token_command(CommandCall call) {
  auto token = access_token(app_state(call.app()));
  if (!token) return call.reject(token.error());
  // Success without a token is answered as null, which the page can tell from the rejection above.
  if (!token->has_value()) return call.resolve(nullptr);
  call.resolve(**token);
}

bool holds_valid_cached_token(AppState& state) {
  auto now = unix_now();
  // The clock result and the cache pointer are tested before they are dereferenced, so keep this
  // order. A token with 60 seconds or less left counts as not held.
  return now && state.token_cache && cached_access_token(*state.token_cache, *now).has_value();
}

}  // namespace quorvane
