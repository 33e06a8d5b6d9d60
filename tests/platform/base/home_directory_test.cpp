/*
 * Checks, through the process's real environment, that home_directory() takes HOME if it is set,
 * then USERPROFILE, and gives nothing without both.
 */
#include "platform/base/home_directory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace quorvane {
namespace {

void set_or_unset(const char* name, const std::optional<std::string>& value) {
  if (value) {
    setenv(name, value->c_str(), 1);
  } else {
    unsetenv(name);
  }
}

TEST(HomeDirectory, HomeThenUserProfile) {
  struct Case {
    std::optional<std::string> home, profile;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"/home/a", "/profile", "/home/a"},
      {"", "/profile", ""},                      // an empty HOME still counts as set
      {"/home/\xff", "/profile", "/home/\xff"},  // any bytes: a path is bytes here
      {std::nullopt, "/profile", "/profile"},
      {std::nullopt, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    // Both variables are set or removed for each row, so neither the row before nor the
    // environment the test was started in shows through.
    set_or_unset("HOME", c.home);
    set_or_unset("USERPROFILE", c.profile);
    EXPECT_EQ(home_directory(), c.expected);
  }
}

}  // namespace
}  // namespace quorvane
