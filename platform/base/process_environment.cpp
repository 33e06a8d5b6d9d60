/*
 * Sets environment variables and remembers what each held before its first change here. The list
 * and its mutex are function-local statics, built on first use, and both public functions hold the
 * mutex while they touch the list.
 */
#include "platform/base/process_environment.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>

namespace quorvane {

namespace {

std::mutex& changes_mutex() {
  static std::mutex mutex;
  return mutex;
}

std::vector<EnvironmentChange>& changes() {
  static std::vector<EnvironmentChange> list;
  return list;
}

}  // namespace

void set_program_environment(const std::string& name, const std::string& value,
                             bool keep_users_value) {
  const char* current = std::getenv(name.c_str());
  if (current && keep_users_value) return;
  std::lock_guard hold(changes_mutex());
  auto& list = changes();
  // A second change of the same variable keeps the first record: that one holds the user's value.
  const bool recorded = std::any_of(list.begin(), list.end(), [&](const EnvironmentChange& change) {
    return change.name == name;
  });
  if (!recorded) {
    // Copied before setenv below, which may invalidate the pointer from getenv. nullopt marks a
    // variable that was unset, as distinct from one set to an empty string.
    list.push_back({name, current ? std::optional<std::string>(current) : std::nullopt});
  }
  setenv(name.c_str(), value.c_str(), /*overwrite=*/1);
}

std::vector<EnvironmentChange> program_environment_changes() {
  std::lock_guard hold(changes_mutex());
  return changes();
}

}  // namespace quorvane
