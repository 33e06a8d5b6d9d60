#pragma once

#include <string>
#include <string_view>

namespace quorvane {

// The value of one hexadecimal digit (either case), or -1.
int hex_digit_value(char c);

// "%41" becomes "A"; a "%" not followed by two hexadecimal digits stays as it is. The result is
// bytes: what they decode to as text is the caller's concern.
std::string percent_decode(std::string_view text);

}  // namespace quorvane
