/*
 * Guards the access token held in memory and hands out the locks around refreshing and storing
 * credentials. The short cached_mutex_ protects only the copy, while the other two locks are
 * returned as guards that the caller holds across its work.
 */
#include "src/signin/token_cache.h"

#include <limits>

#include "src/shell/app_state.h"

namespace quorvane {

bool token_usable_at(std::uint64_t expires_at, std::uint64_t now) {
  constexpr std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
  // At now = 1000 the bound is 1060, so an expiry of 1060 is refused and 1061 accepted. Within 60
  // of the maximum the sum would wrap to a small number and make expired tokens look usable; the
  // cap refuses them all.
  std::uint64_t bound = now > max - 60 ? max : now + 60;
  return expires_at > bound;
}

std::optional<std::string> cached_access_token(TokenCache& cache, std::uint64_t now) {
  std::lock_guard hold(cache.cached_mutex_);
  if (!cache.cached_ || !token_usable_at(cache.cached_->expires_at_unix, now)) return std::nullopt;
  return cache.cached_->access_token;
}

void cache_access_token(TokenCache& cache, std::string access_token, std::uint64_t expires_at) {
  std::lock_guard hold(cache.cached_mutex_);
  cache.cached_ = CachedToken{std::move(access_token), expires_at};
}

void clear_cached_token(TokenCache& cache) {
  std::lock_guard hold(cache.cached_mutex_);
  cache.cached_.reset();
}

Result<PoisonableMutex::Guard, SignInError> lock_token_refresh(TokenCache& cache) {
  auto guard = cache.refresh_lock_.lock();
  if (guard.was_broken()) {
    guard.release();
    return Failure{SignInError::keychain_unavailable};
  }
  return guard;
}

Result<PoisonableMutex::Guard, std::string> lock_credentials(AppState& state) {
  auto guard = state.credentials_lock.lock();
  if (guard.was_broken()) {
    guard.release();
    return Failure{std::string(kCredentialsLockBroken)};
  }
  return guard;
}

}  // namespace quorvane
