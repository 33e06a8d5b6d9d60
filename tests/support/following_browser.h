#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/opener/url_opener.h"

namespace quorvane::testing {

// Stands in for the desktop's browser inside the test process: every opened address is followed
// on a thread of its own (the issuer's redirect to the loopback callback included), as a browser
// would after the user agreed.
class FollowingBrowser : public UrlOpener {
 public:
  enum class Mode {
    follow,  // visit the address and follow its redirect
    ignore,  // accept the address and never visit it (the user closed the browser)
    refuse,  // the opener fails
  };
  ~FollowingBrowser() override { join(); }

  Status open_url(const std::string& url) override;

  void set_mode(Mode mode) { mode_ = mode; }
  std::vector<std::string> opened() const {
    std::lock_guard hold(mutex_);
    return opened_;
  }
  // The status the last callback page was answered with (0 when none arrived).
  int last_callback_status() const { return last_callback_status_; }
  // Follows an address now (for a sign-in whose browser was told to ignore it).
  void visit(const std::string& url);
  void join();

 private:
  std::atomic<Mode> mode_{Mode::follow};
  mutable std::mutex mutex_;
  std::vector<std::string> opened_;
  std::vector<std::thread> visits_;
  std::atomic<int> last_callback_status_{0};
};

}  // namespace quorvane::testing
