#include "src/notifications/notification_poller.h"
#include "src/signin/token_cache.h"
#include "src/signin/token_getter.h"
#include "src/signin/unix_clock.h"

namespace quorvane {

std::optional<std::string> poller_access_token(AppState& state) {
  auto now = unix_now();
  if (!now.ok() || !state.token_cache) return std::nullopt;
  if (auto cached = cached_access_token(*state.token_cache, *now)) return cached;
  // Signed out, a stale token is not refreshed: sign-out must silence the poller.
  if (!state.signed_in.load() || !state.oauth || !state.http_agent) return std::nullopt;
  auto token = usable_access_token(*state.token_cache, state.keychain.get(), *state.http_agent,
                                   *state.oauth);
  if (!token.ok() || !token->has_value()) return std::nullopt;
  return std::move(**token);
}

}  // namespace quorvane
