#pragma once

#include <string_view>

namespace quorvane {

// Compares every byte of equal-length texts without stopping early, so the time taken tells
// nothing about where a secret differs.
bool constant_time_equal(std::string_view a, std::string_view b);

}  // namespace quorvane
