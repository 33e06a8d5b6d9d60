#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/url/url.h"

namespace quorvane::url_detail {

// Parses the host text of an address (tabs and newlines already removed) and appends its
// serialisation to `out`. `special` selects domain processing (IDNA, IPv4) over an opaque host.
// Nothing on failure; `out` may then hold a partial host.
std::optional<HostKind> append_host(std::string& out, std::string_view input, bool special);

// Appends the lower-case ASCII form of a UTF-8 domain (UTS #46 processing, non-transitional,
// no hyphen, length or STD3 checks). False when the domain is not valid.
bool append_domain_to_ascii(std::string& out, std::string_view domain);

}  // namespace quorvane::url_detail
