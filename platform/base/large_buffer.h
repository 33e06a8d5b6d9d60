#pragma once

#include <cstddef>
#include <string>

namespace quorvane {

// Reserves `capacity` bytes and, for large buffers, asks the kernel for huge pages before
// anything is written. On a virtual machine the first touch of every 4 KiB page is costly:
// filling 32 MiB of fresh small pages can take longer than receiving them over loopback.
void reserve_large_buffer(std::string& buffer, std::size_t capacity);

}  // namespace quorvane
