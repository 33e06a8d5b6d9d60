#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/desktop/bridge/answer_bytes.h"

namespace quorvane::desktop {

// Large answers waiting for the page to fetch them as bytes. A JSON text through the script
// channel costs the page a string conversion, a parse and a base64 decode; a fetch moves raw
// bytes several times faster. Each offer has an unguessable path, is served once, and is dropped
// unfetched after `keep_for`. Together the waiting offers hold at most `max_bytes`: beyond it
// the oldest are dropped, since a page fetches its bytes as soon as it has the answer and an
// offer left waiting is one whose fetch failed.
//
// Thread-safe: the main thread offers, the reply server's thread takes and drops.
class ReplyOffers {
 public:
  using Clock = std::chrono::steady_clock;

  static constexpr std::size_t kDefaultMaxBytes = std::size_t{256} << 20;

  explicit ReplyOffers(std::chrono::milliseconds keep_for = std::chrono::seconds(60),
                       std::size_t max_bytes = kDefaultMaxBytes)
      : keep_for_(keep_for), max_bytes_(max_bytes) {}

  // Keeps `bytes` (whole, or still arriving) for one fetch and gives the path (under
  // kReplyPathPrefix) that serves them.
  std::string offer(std::shared_ptr<AnswerBytes> bytes, Clock::time_point now = Clock::now());
  std::string offer(std::string bytes, Clock::time_point now = Clock::now()) {
    return offer(AnswerBytes::whole(std::move(bytes)), now);
  }

  // The bytes offered under `path`, removed from the waiting ones; null when the path names no
  // waiting offer (never offered, already taken, or expired).
  std::shared_ptr<AnswerBytes> take(std::string_view path, Clock::time_point now = Clock::now());

  // Drops the offers nobody fetched in time.
  void drop_expired(Clock::time_point now = Clock::now());

  // When the next waiting offer expires; none while nothing waits.
  std::optional<Clock::time_point> next_expiry() const;

  std::size_t waiting() const;
  // Bytes held by the waiting offers.
  std::size_t waiting_bytes() const;
  std::chrono::milliseconds keep_for() const { return keep_for_; }

 private:
  struct Offer {
    std::string token;
    std::shared_ptr<AnswerBytes> bytes;
    Clock::time_point expires;
  };
  void drop_expired_locked(Clock::time_point now);

  const std::chrono::milliseconds keep_for_;
  const std::size_t max_bytes_;
  mutable std::mutex mutex_;
  std::vector<Offer> offers_;  // oldest first
  std::size_t bytes_ = 0;
};

// Paths that serve offered answers.
inline constexpr std::string_view kReplyPathPrefix = "/reply/";

bool is_reply_path(std::string_view path);

}  // namespace quorvane::desktop
