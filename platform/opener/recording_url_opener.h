#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/opener/url_opener.h"

namespace quorvane {

// For tests: remembers every address instead of launching anything, and fails on request.
class RecordingUrlOpener : public UrlOpener {
 public:
  Status open_url(const std::string& url) override {
    std::lock_guard lock(mutex_);
    opened_.push_back(url);
    if (fail_) return Failure{"the handler could not be launched"};
    return {};
  }
  void fail_from_now_on(bool fail = true) {
    std::lock_guard lock(mutex_);
    fail_ = fail;
  }
  std::vector<std::string> opened() const {
    std::lock_guard lock(mutex_);
    return opened_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> opened_;
  bool fail_ = false;
};

}  // namespace quorvane
