#pragma once

#include <string>
#include <utility>
#include <vector>

namespace quorvane {

// application/x-www-form-urlencoded: letters, digits and "*-._" stay, a blank becomes "+", every
// other byte becomes "%XX" (upper-case hex). "name=value" pairs joined by "&", in order.
std::string encode_form(const std::vector<std::pair<std::string, std::string>>& pairs);

}  // namespace quorvane
