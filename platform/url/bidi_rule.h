#pragma once

#include <string>
#include <string_view>

namespace quorvane::url_detail {

// Decodes a Punycode label body (the part after "xn--"). False on malformed input.
bool decode_punycode(std::string_view in, std::u32string& out);

// The bidi rule for domains: once any label holds right-to-left text, every label must read
// cleanly in one direction, so that a digit or hyphen cannot make the domain display as
// another one. `ascii_domain` is the lower-case ASCII form (A-labels decoded here).
bool satisfies_bidi_rule(std::string_view ascii_domain);

}  // namespace quorvane::url_detail
