#include "platform/desktop/automation/automation_launch.h"

#include <gtest/gtest.h>

#include <string>

namespace quorvane::desktop {
namespace {

using namespace std::string_literals;

TEST(AutomationLaunch, OnlyTheExactArgumentCounts) {
  const std::pair<std::string, bool> cases[] = {
      {"quorvane\0--automation\0"s, true},
      {"quorvane\0--automation"s, true},  // the last argument without its NUL
      {"--automation\0quorvane\0"s, true},
      {"quorvane\0"s, false},
      {""s, false},
      {"quorvane\0--automation=1\0"s, false},
      {"quorvane\0--automationx\0"s, false},
      {"quorvane\0-automation\0"s, false},
      {"quorvane --automation\0"s, false},  // one argument with a blank in it
      {"\0\0--automation\0"s, true},
  };
  for (const auto& [arguments, expected] : cases) {
    EXPECT_EQ(names_automation(arguments), expected) << arguments;
  }
}

TEST(AutomationLaunch, ReadsTheArgumentsOfThisProcess) {
  // The test program was started by its path, which is its first argument.
  std::string arguments = own_arguments();
  ASSERT_FALSE(arguments.empty());
  EXPECT_NE(arguments.find("automation_launch_test"), std::string::npos);
  EXPECT_FALSE(names_automation(arguments));
}

}  // namespace
}  // namespace quorvane::desktop
