/*
 * Reads the process's raw argument block and scans it piece by piece for one flag, matching whole
 * arguments, so "--automation=1" does not count.
 */
#include "platform/desktop/automation/automation_launch.h"

#include <fstream>
#include <iterator>

namespace quorvane::desktop {

bool names_automation(std::string_view nul_separated_arguments) {
  std::size_t start = 0;
  while (start < nul_separated_arguments.size()) {
    auto end = nul_separated_arguments.find('\0', start);
    // A last argument without a closing NUL is still compared, and the next start then ends the
    // loop.
    if (end == std::string_view::npos) end = nul_separated_arguments.size();
    if (nul_separated_arguments.substr(start, end - start) == "--automation") return true;
    start = end + 1;
  }
  return false;
}

std::string own_arguments() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace quorvane::desktop
