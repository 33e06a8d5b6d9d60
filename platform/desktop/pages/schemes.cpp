/*
 * Builds the interface scheme's origin and page addresses, so that "index.html" and "/index.html"
 * lead to the same address.
 */
#include "platform/desktop/pages/schemes.h"

namespace quorvane::desktop {

std::string interface_origin() {
  return std::string(kInterfaceScheme) + "://" + std::string(kInterfaceHost);
}

std::string interface_address(std::string_view path) {
  std::string address = interface_origin();
  if (!path.starts_with('/')) address += '/';
  address += path;
  return address;
}

}  // namespace quorvane::desktop
