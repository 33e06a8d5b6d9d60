/*
 * Holds answers in memory under random paths until they are fetched or expire. offer() and take()
 * both clear out expired entries first, so no timer is needed, but old bytes stay in memory until
 * the next such call.
 */
#include "platform/desktop/reply_offers.h"

#include "platform/crypto/constant_time_equal.h"
#include "platform/crypto/secure_random.h"

namespace quorvane::desktop {

bool is_reply_path(std::string_view path) { return path.starts_with(kReplyPathPrefix); }

std::string ReplyOffers::offer(std::string bytes, Clock::time_point now) {
  drop_expired(now);
  Offer offer{secure_random_hex(32), std::make_unique<std::string>(std::move(bytes)),
              now + keep_for_};
  std::string path = std::string(kReplyPathPrefix) + offer.token;
  offers_.push_back(std::move(offer));
  return path;
}

std::unique_ptr<std::string> ReplyOffers::take(std::string_view path, Clock::time_point now) {
  drop_expired(now);
  if (!is_reply_path(path)) return nullptr;
  // The prefix check above must come first: substr throws when the path is shorter than the
  // prefix.
  const std::string_view token = path.substr(kReplyPathPrefix.size());
  for (auto it = offers_.begin(); it != offers_.end(); ++it) {
    // The path is a secret: compare without giving its prefix away through timing.
    if (!constant_time_equal(it->token, token)) continue;
    // The bytes are moved out before erase destroys the entry, and the loop is left at once
    // because erase invalidates the iterator.
    auto bytes = std::move(it->bytes);
    offers_.erase(it);
    return bytes;
  }
  return nullptr;
}

void ReplyOffers::drop_expired(Clock::time_point now) {
  // An offer is gone at the very moment it expires: kept for 60 s, it can't be taken at exactly 60
  // s.
  std::erase_if(offers_, [now](const Offer& offer) { return offer.expires <= now; });
}

}  // namespace quorvane::desktop
