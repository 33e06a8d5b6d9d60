/*
 * Records each opened address, then, by mode, fails, does nothing or visits it on a new thread
 * that join() later collects.
 */
#include "tests/support/following_browser.h"

#include "platform/http/http_client.h"

namespace quorvane::testing {
namespace {

// The issuer's pages and the listener's answer are a few kilobytes.
constexpr std::size_t kPageLimit = std::size_t{1} << 20;

}  // namespace

Status FollowingBrowser::open_url(const std::string& url) {
  {
    std::lock_guard hold(mutex_);
    opened_.push_back(url);
  }
  switch (mode_.load()) {
    case Mode::refuse:
      return Failure{"no browser"};
    case Mode::ignore:
      return {};
    case Mode::follow:
      break;
  }
  std::lock_guard hold(mutex_);
  visits_.emplace_back([this, url] { visit(url); });
  return {};
}

void FollowingBrowser::visit(const std::string& url) {
  HttpClientOptions options(std::chrono::seconds(10), std::chrono::seconds(10), kPageLimit);
  auto client = make_http_client(options);
  std::string next = url;
  for (int hop = 0; hop < 5; ++hop) {
    HttpRequest request;
    request.url = next;
    auto reply = client->send(request);
    if (!reply) return;
    const std::string* location = reply->header("location");
    // An issuer page answering 302 to a /callback address moves next there; the callback's own 200
    // is no redirect, so 200 is stored as the last status.
    if (reply->status / 100 != 3 || location == nullptr) {
      if (next.find("/callback") != std::string::npos) last_callback_status_ = reply->status;
      return;
    }
    next = *location;
  }
}

void FollowingBrowser::join() {
  std::vector<std::thread> visits;
  {
    std::lock_guard hold(mutex_);
    // Threads are taken out under the lock but joined without it, so open_url() and opened() need
    // not wait for a visit. A second call finds none.
    visits.swap(visits_);
  }
  for (auto& visit : visits) visit.join();
}

}  // namespace quorvane::testing
