#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quorvane {

// A variable the program set for itself and for the helper processes it starts, with the value
// the user had given it (none when the user had not set it).
struct EnvironmentChange {
  std::string name;
  std::optional<std::string> users_value;
};

// Sets `name` to `value` for this process and the processes it starts. With `keep_users_value`,
// a variable the user has set already is left alone. Call before any other thread exists:
// setenv is not safe beside a getenv on another thread.
void set_program_environment(const std::string& name, const std::string& value,
                             bool keep_users_value);

// What set_program_environment changed, so that programs started for the user (a browser, say)
// can be given the user's own environment back.
std::vector<EnvironmentChange> program_environment_changes();

}  // namespace quorvane
