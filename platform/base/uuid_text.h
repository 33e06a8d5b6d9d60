#pragma once

#include <string_view>

namespace quorvane {

// UUID text: 36 bytes, "-" at 8, 13, 18 and 23, ASCII hex digits (either case) everywhere else.
bool is_uuid_text(std::string_view text);

}  // namespace quorvane
