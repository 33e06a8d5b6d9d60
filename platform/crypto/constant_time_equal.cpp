/*
 * ORs the XOR of each byte pair into one accumulator, which ends at zero only when no pair
 * differs.
 */
#include "platform/crypto/constant_time_equal.h"

#include <cstddef>

namespace quorvane {

bool constant_time_equal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  volatile unsigned char accumulated = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    accumulated = accumulated | static_cast<unsigned char>(a[i] ^ b[i]);
  }
  return accumulated == 0;
}

}  // namespace quorvane
