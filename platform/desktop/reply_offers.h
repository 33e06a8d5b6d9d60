#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane::desktop {

// Large answers waiting for the page to fetch them as bytes from the interface scheme. A JSON
// text through the script channel costs the page a string conversion, a parse and a base64
// decode; a fetch moves raw bytes several times faster. Each offer has an unguessable path,
// is served once, and is dropped unfetched after `keep_for`. No socket: only our own web
// views reach the scheme.
//
// Not thread-safe: the backend uses it on the main thread only.
class ReplyOffers {
 public:
  using Clock = std::chrono::steady_clock;

  explicit ReplyOffers(std::chrono::milliseconds keep_for = std::chrono::seconds(60))
      : keep_for_(keep_for) {}

  // Keeps `bytes` for one fetch and gives the path (under kReplyPathPrefix) that serves them.
  std::string offer(std::string bytes, Clock::time_point now = Clock::now());

  // The bytes offered under `path`, removed from the waiting ones; null when the path names no
  // waiting offer (never offered, already taken, or expired).
  std::unique_ptr<std::string> take(std::string_view path, Clock::time_point now = Clock::now());

  // Drops the offers nobody fetched in time.
  void drop_expired(Clock::time_point now = Clock::now());

  std::size_t waiting() const { return offers_.size(); }
  std::chrono::milliseconds keep_for() const { return keep_for_; }

 private:
  struct Offer {
    std::string token;
    std::unique_ptr<std::string> bytes;
    Clock::time_point expires;
  };
  std::chrono::milliseconds keep_for_;
  std::vector<Offer> offers_;
};

// Paths on the interface scheme that serve offered answers; no embedded file lives there.
inline constexpr std::string_view kReplyPathPrefix = "/.reply/";

bool is_reply_path(std::string_view path);

}  // namespace quorvane::desktop
