/*
 * Copies the first variable that is set, so the result outlives later environment changes.
 */
#include "platform/base/home_directory.h"

#include <cstdlib>

namespace quorvane {

std::optional<std::string> home_directory() {
  if (const char* home = std::getenv("HOME")) return home;
  if (const char* profile = std::getenv("USERPROFILE")) return profile;
  return std::nullopt;
}

}  // namespace quorvane
