#pragma once

#include <string>
#include <string_view>

namespace quorvane {

// Moments of a start, for the start-up benchmark: each step in milliseconds since the process
// began. Only a test build records them; in a product build marking does nothing and the trace
// is empty.
void mark_startup(std::string_view step);

// {"originEpochMs": when the process began, in milliseconds since 1970, "marks": [[step, ms], ...]}
// in the order they were marked; a step marked twice is kept once, at its first moment.
std::string startup_trace_json();

}  // namespace quorvane
