#pragma once

#include <string_view>

namespace quorvane {

// The public root certificates (PEM) compiled into the program at build time.
std::string_view builtin_root_certificates_pem();

}  // namespace quorvane
