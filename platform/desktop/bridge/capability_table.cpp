/*
 * Decides by a linear scan whether one window may run one framework command. A grant needs a
 * single capability that passes its origin condition, its window patterns and its command list
 * together; nothing is combined across capabilities, and no match means refusal. Window labels go
 * through the glob matcher, while command names are compared as exact text.
 */
#include "platform/desktop/bridge/capability_table.h"

#include <algorithm>

namespace quorvane::desktop {

bool label_matches(std::string_view pattern, std::string_view label) {
  // Iterative glob with backtracking to the last star.
  std::size_t p = 0, l = 0, star = std::string_view::npos, resume = 0;
  while (l < label.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = l;
    } else if (p < pattern.size() && pattern[p] == label[l]) {
      ++p;
      ++l;
    } else if (star != std::string_view::npos) {
      // The last star takes one more character and matching restarts behind it: "a*c" on "abcc"
      // first ends at label index 3 with a "c" left over, then retries from there and succeeds.
      p = star + 1;
      l = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

bool is_command_granted(std::span<const Capability> capabilities, std::string_view window_label,
                        bool on_app_origin, std::string_view command) {
  for (const auto& capability : capabilities) {
    if (capability.local_only && !on_app_origin) continue;
    bool window_ok = std::any_of(capability.windows.begin(), capability.windows.end(),
                                 [&](const auto& p) { return label_matches(p, window_label); });
    if (!window_ok) continue;
    if (std::find(capability.commands.begin(), capability.commands.end(), command) !=
        capability.commands.end()) {
      return true;
    }
  }
  return false;
}

}  // namespace quorvane::desktop
