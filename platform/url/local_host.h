#pragma once

#include "platform/url/url.h"

namespace quorvane {

// Whether the address's host names this machine: "localhost" and every name under it (with or
// without the root's trailing dot), all of 127.0.0.0/8, 0.0.0.0, and the IPv6 loopback,
// unspecified and IPv4-mapped forms of those.
bool names_this_machine(const Url& url);

}  // namespace quorvane
