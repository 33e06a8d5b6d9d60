/*
 * Decides from the host's text alone, with a test chosen by host kind and no name lookup.
 * Addresses are parsed to bytes by inet_pton, and IPv4-mapped IPv6 addresses share the IPv4 test.
 */
#include "platform/url/local_host.h"

#include <arpa/inet.h>

#include <array>
#include <cstdint>
#include <string>

namespace quorvane {
namespace {

bool is_local_ipv4(const std::uint8_t* address) {
  const bool unspecified = address[0] == 0 && address[1] == 0 && address[2] == 0 && address[3] == 0;
  return address[0] == 127 || unspecified;
}

bool is_local_domain(std::string_view domain) {
  // "localhost." is the same name as "localhost" to every resolver.
  if (domain.ends_with('.')) domain.remove_suffix(1);
  // The leading dot keeps "notlocalhost" out. The comparison is byte for byte, so it relies on a
  // lower-case host.
  return domain == "localhost" || domain.ends_with(".localhost");
}

bool is_local_ipv6(std::string_view bracketed) {
  if (bracketed.size() < 2) return false;
  const std::string text(bracketed.substr(1, bracketed.size() - 2));
  std::array<std::uint8_t, 16> address{};
  if (::inet_pton(AF_INET6, text.c_str(), address.data()) != 1) return false;
  for (int i = 0; i < 10; ++i) {
    if (address[i] != 0) return false;
  }
  const bool mapped = address[10] == 0xff && address[11] == 0xff;
  if (mapped) return is_local_ipv4(&address[12]);
  if (address[10] != 0 || address[11] != 0 || address[12] != 0 || address[13] != 0 ||
      address[14] != 0) {
    return false;
  }
  return address[15] == 0 || address[15] == 1;  // :: or ::1
}

}  // namespace

bool names_this_machine(const Url& url) {
  switch (url.host_kind()) {
    case HostKind::domain:
      return is_local_domain(url.host());
    case HostKind::ipv4: {
      std::array<std::uint8_t, 4> address{};
      const std::string text(url.host());
      return ::inet_pton(AF_INET, text.c_str(), address.data()) == 1 &&
             is_local_ipv4(address.data());
    }
    case HostKind::ipv6:
      return is_local_ipv6(url.host());
    default:
      return false;
  }
}

}  // namespace quorvane
