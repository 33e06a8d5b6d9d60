#include <gtest/gtest.h>

#include "platform/opener/url_opener.h"
#include "tests/support/fake_browser_desktop.h"

namespace quorvane {
namespace {

using SystemUrlOpener = testing::FakeBrowserDesktop;

TEST_F(SystemUrlOpener, HandlerReceivesTheExactAddressAndUnknownSchemesFail) {
  const std::shared_ptr<UrlOpener> opener = make_system_url_opener();
  const std::string url = "https://example.com/a%20b/%C3%A9?q=1&r=a+b#frag";
  ASSERT_TRUE(opener->open_url(url).ok());
  EXPECT_EQ(received_address(), url);

  EXPECT_FALSE(opener->open_url("quorvane-no-such-scheme://x").ok());
}

}  // namespace
}  // namespace quorvane
