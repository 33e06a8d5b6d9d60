#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvane {

// application/x-www-form-urlencoded: letters, digits and "*-._" stay, a blank becomes "+", every
// other byte becomes "%XX" (upper-case hex). "name=value" pairs joined by "&", in order.
std::string encode_form(const std::vector<std::pair<std::string, std::string>>& pairs);

// application/x-www-form-urlencoded decoding of one name or value: "+" is a blank, "%" and two
// hex digits is that byte, and bytes that do not form UTF-8 become U+FFFD.
std::string decode_form_component(std::string_view encoded);

}  // namespace quorvane
