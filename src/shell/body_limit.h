#pragma once

#include <cstddef>

namespace quorvane {

// The largest service body the program handles: a reply the request executor reads, and a
// file saved from one.
inline constexpr std::size_t kLargestServiceBody = std::size_t{32} << 20;

}  // namespace quorvane
