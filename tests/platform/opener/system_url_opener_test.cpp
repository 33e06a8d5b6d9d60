#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/base/process_environment.h"
#include "platform/opener/url_opener.h"
#include "tests/support/fake_browser_desktop.h"

namespace quorvane {
namespace {

using SystemUrlOpener = testing::FakeBrowserDesktop;

// GLib reads the desktop's handlers once per process, so the cases share one test. What the
// program sets for its web view (rendering switches, a font configuration) is not handed on to
// the user's browser: a variable the user had comes back with the user's value, one the user
// had not is left out; the rest of the environment is the program's.
TEST_F(SystemUrlOpener, HandlerReceivesTheExactAddressInTheUsersEnvironment) {
  unsetenv("QUORVANE_TEST_PROGRAM_ONLY");
  setenv("QUORVANE_TEST_USERS_OWN", "the user's", 1);
  set_program_environment("QUORVANE_TEST_PROGRAM_ONLY", "program", /*keep_users_value=*/false);
  set_program_environment("QUORVANE_TEST_USERS_OWN", "program", /*keep_users_value=*/false);
  ASSERT_STREQ(getenv("QUORVANE_TEST_USERS_OWN"), "program");

  const std::shared_ptr<UrlOpener> opener = make_system_url_opener();
  const std::string url = "https://example.com/a%20b/%C3%A9?q=1&r=a+b#frag";
  ASSERT_TRUE(opener->open_url(url).ok());
  EXPECT_EQ(received_address(), url);
  std::ifstream in(received().string() + ".environment");
  const nlohmann::json environment = nlohmann::json::parse(in);
  EXPECT_FALSE(environment.contains("QUORVANE_TEST_PROGRAM_ONLY"));
  EXPECT_EQ(environment.value("QUORVANE_TEST_USERS_OWN", ""), "the user's");
  EXPECT_EQ(environment.value("XDG_CONFIG_HOME", ""), getenv("XDG_CONFIG_HOME"));

  EXPECT_FALSE(opener->open_url("quorvane-no-such-scheme://x").ok());
}

}  // namespace
}  // namespace quorvane
