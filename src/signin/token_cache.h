#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "platform/base/poisonable_mutex.h"
#include "platform/base/result.h"
#include "src/signin/sign_in_error.h"

namespace quorvane {

struct AppState;

struct CachedToken {
  std::string access_token;
  std::uint64_t expires_at_unix = 0;
};

// The access token of this run, shared by reference count between AppState and every piece of
// blocking work that refreshes a token.
class TokenCache {
 public:
  TokenCache() = default;
  TokenCache(const TokenCache&) = delete;
  TokenCache& operator=(const TokenCache&) = delete;

 private:
  friend std::optional<std::string> cached_access_token(TokenCache&, std::uint64_t);
  friend void cache_access_token(TokenCache&, std::string, std::uint64_t);
  friend void clear_cached_token(TokenCache&);
  friend Result<PoisonableMutex::Guard, SignInError> lock_token_refresh(TokenCache&);

  // Innermost lock of the program: held only to copy in or out.
  std::mutex cached_mutex_;
  std::optional<CachedToken> cached_;
  // Serialises every refresh and every change of the saved sign-in.
  PoisonableMutex refresh_lock_;
};

// True when a token expiring at `expires_at` may still be used at `now`: more than 60 seconds
// left, the bound capped at 2^64 - 1.
bool token_usable_at(std::uint64_t expires_at, std::uint64_t now);

// A copy of the cached token while it is usable at `now`. A stale token stays cached.
std::optional<std::string> cached_access_token(TokenCache& cache, std::uint64_t now);
void cache_access_token(TokenCache& cache, std::string access_token, std::uint64_t expires_at);
void clear_cached_token(TokenCache& cache);

// Waits for the refresh lock; a broken one is released at once and reported.
Result<PoisonableMutex::Guard, SignInError> lock_token_refresh(TokenCache& cache);

// Waits for AppState's credentials lock; a broken one gives kCredentialsLockBroken.
Result<PoisonableMutex::Guard, std::string> lock_credentials(AppState& state);

}  // namespace quorvane
