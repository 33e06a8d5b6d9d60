/*
 * Holds answer bytes under random one-time paths until they are fetched, expire or are pushed out
 * by newer ones. The mutex guards both the list and bytes_, which must change together because the
 * size cap is judged by bytes_ alone. Expired offers are cleared before the cap is applied or a
 * path is looked up.
 */
#include "platform/desktop/bridge/reply_offers.h"

#include <algorithm>

#include "platform/crypto/constant_time_equal.h"
#include "platform/crypto/secure_random.h"

namespace quorvane::desktop {

bool is_reply_path(std::string_view path) {
  return path.starts_with(kReplyPathPrefix);
}

std::string ReplyOffers::offer(std::shared_ptr<AnswerBytes> bytes, Clock::time_point now) {
  Offer offer{secure_random_hex(32), std::move(bytes), now + keep_for_};
  std::string path = std::string(kReplyPathPrefix) + offer.token;
  std::lock_guard lock(mutex_);
  drop_expired_locked(now);
  bytes_ += offer.bytes->size();
  offers_.push_back(std::move(offer));
  // The newest offer always stays: it is the one its page is about to fetch.
  while (bytes_ > max_bytes_ && offers_.size() > 1) {
    // With a cap of 100, offers of 60 and 30 and a new one of 50 make 140; dropping the 60 leaves
    // 80 and ends the loop.
    bytes_ -= offers_.front().bytes->size();
    offers_.erase(offers_.begin());
  }
  return path;
}

std::shared_ptr<AnswerBytes> ReplyOffers::take(std::string_view path, Clock::time_point now) {
  if (!is_reply_path(path)) return nullptr;
  const std::string_view token = path.substr(kReplyPathPrefix.size());
  std::lock_guard lock(mutex_);
  drop_expired_locked(now);
  for (auto it = offers_.begin(); it != offers_.end(); ++it) {
    // The path is a secret: compare without giving its prefix away through timing.
    if (!constant_time_equal(it->token, token)) continue;
    // Moved out first, because erase() invalidates `it` and the size is still needed.
    auto bytes = std::move(it->bytes);
    offers_.erase(it);
    bytes_ -= bytes->size();
    return bytes;
  }
  return nullptr;
}

void ReplyOffers::drop_expired(Clock::time_point now) {
  std::lock_guard lock(mutex_);
  drop_expired_locked(now);
}

std::optional<ReplyOffers::Clock::time_point> ReplyOffers::next_expiry() const {
  std::lock_guard lock(mutex_);
  if (offers_.empty()) return std::nullopt;
  return std::min_element(offers_.begin(), offers_.end(),
                          [](const Offer& a, const Offer& b) { return a.expires < b.expires; })
      ->expires;
}

std::size_t ReplyOffers::waiting() const {
  std::lock_guard lock(mutex_);
  return offers_.size();
}

std::size_t ReplyOffers::waiting_bytes() const {
  std::lock_guard lock(mutex_);
  return bytes_;
}

// The caller must already hold mutex_; locking it again here would deadlock.
void ReplyOffers::drop_expired_locked(Clock::time_point now) {
  std::erase_if(offers_, [this, now](const Offer& offer) {
    // An offer due exactly at `now` is dropped, so a wake-up at next_expiry() finds it expired.
    if (offer.expires > now) return false;
    bytes_ -= offer.bytes->size();
    return true;
  });
}

}  // namespace quorvane::desktop
