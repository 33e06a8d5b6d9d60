/*
 * Checks that environment changes made by the program take effect and are recorded with the value
 * that stood there before. The test prepares three variables with plain libc calls, changes them
 * through set_program_environment, then compares getenv with the recorded list. The environment
 * belongs to the whole process, so the starting state is set explicitly.
 */
#include "platform/base/process_environment.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>

namespace quorvane {
namespace {

// Returns a copy because the searched list is local to this call; nullopt means no change is
// recorded for the name.
std::optional<EnvironmentChange> recorded(const std::string& name) {
  const auto changes = program_environment_changes();
  const auto found =
      std::find_if(changes.begin(), changes.end(),
                   [&](const EnvironmentChange& change) { return change.name == name; });
  if (found == changes.end()) return std::nullopt;
  return *found;
}

// Each change is recorded with the value the user had, and a second change keeps that record.
TEST(ProgramEnvironment, SetsAndRemembersTheUsersValue) {
  unsetenv("QUORVANE_ENV_NEW");
  setenv("QUORVANE_ENV_KEPT", "user", 1);
  setenv("QUORVANE_ENV_REPLACED", "user", 1);

  set_program_environment("QUORVANE_ENV_NEW", "one", /*keep_users_value=*/true);
  set_program_environment("QUORVANE_ENV_KEPT", "program", /*keep_users_value=*/true);
  set_program_environment("QUORVANE_ENV_REPLACED", "program", /*keep_users_value=*/false);
  set_program_environment("QUORVANE_ENV_REPLACED", "again", /*keep_users_value=*/false);

  EXPECT_STREQ(getenv("QUORVANE_ENV_NEW"), "one");
  EXPECT_STREQ(getenv("QUORVANE_ENV_KEPT"), "user");
  EXPECT_STREQ(getenv("QUORVANE_ENV_REPLACED"), "again");

  ASSERT_TRUE(recorded("QUORVANE_ENV_NEW"));
  // A record without a value means the variable was unset before.
  EXPECT_EQ(recorded("QUORVANE_ENV_NEW")->users_value, std::nullopt);
  EXPECT_FALSE(recorded("QUORVANE_ENV_KEPT")) << "left alone, so nothing to give back";
  ASSERT_TRUE(recorded("QUORVANE_ENV_REPLACED"));
  EXPECT_EQ(recorded("QUORVANE_ENV_REPLACED")->users_value, "user");
}

}  // namespace
}  // namespace quorvane
