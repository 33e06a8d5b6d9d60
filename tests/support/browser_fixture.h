#pragma once

#include <dirent.h>

#include <chrono>
#include <memory>

#include "src/signin/browser_sign_in.h"
#include "tests/support/following_browser.h"
#include "tests/support/signin_fixture.h"

namespace quorvane::testing {

// Long enough for a busy machine; a browser that never comes back is tested with a short one.
inline constexpr std::chrono::seconds kCallbackWait{60};

class BrowserFixture : public SignInFixture {
 public:
  void SetUp() override {
    opener = browser;
    callback_timeout = kCallbackWait;
    SignInFixture::SetUp();
  }
  void TearDown() override {
    browser->join();
    SignInFixture::TearDown();
  }
  // A fresh state whose browser sign-in waits this long for the callback.
  void set_callback_timeout(std::chrono::milliseconds timeout) {
    callback_timeout = timeout;
    state = make_state(issuer.url());
  }
  static int thread_count() { return count_entries("/proc/self/task"); }
  static int descriptor_count() { return count_entries("/proc/self/fd"); }
  static int count_entries(const char* path) {
    int count = 0;
    if (DIR* dir = opendir(path)) {
      while (dirent* entry = readdir(dir)) count += entry->d_name[0] != '.';
      closedir(dir);
    }
    return count;
  }

  std::shared_ptr<FollowingBrowser> browser = std::make_shared<FollowingBrowser>();
};

}  // namespace quorvane::testing
