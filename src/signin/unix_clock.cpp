/*
 * Converts clock moments to whole seconds, the current time passing through the same range check.
 */
#include "src/signin/unix_clock.h"

namespace quorvane {

Result<std::uint64_t, SignInError> unix_seconds(std::chrono::system_clock::time_point moment) {
  auto since_epoch = moment.time_since_epoch();
  // Checked before the cast, which would turn a negative count into a huge one.
  if (since_epoch < std::chrono::system_clock::duration::zero())
    return Failure{SignInError::token_response_invalid};
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::seconds>(since_epoch).count());
}

Result<std::uint64_t, SignInError> unix_now() {
  return unix_seconds(std::chrono::system_clock::now());
}

}  // namespace quorvane
