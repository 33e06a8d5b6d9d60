#include "platform/base/large_buffer.h"

#include <sys/mman.h>

#include <cstdint>

namespace quorvane {

void reserve_large_buffer(std::string& buffer, std::size_t capacity) {
  buffer.reserve(capacity);
  constexpr std::size_t kHugePage = std::size_t{2} << 20;
  if (buffer.capacity() < 2 * kHugePage) return;
  // Only the whole huge pages inside the buffer: the advice must not reach memory the
  // allocator gave to anything else.
  const auto start = reinterpret_cast<std::uintptr_t>(buffer.data() + buffer.size());
  const auto end = reinterpret_cast<std::uintptr_t>(buffer.data() + buffer.capacity());
  const std::uintptr_t first = (start + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t last = end & ~(kHugePage - 1);
  if (last > first) {
    // Advice only: when refused, the buffer simply uses small pages.
    (void)::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
  }
}

}  // namespace quorvane
