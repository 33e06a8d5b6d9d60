#pragma once

#include <string>
#include <string_view>

namespace quorvane::desktop {

// The application's own schemes: the interface scheme serves the embedded assets, the asset
// scheme exists for local files (this program serves none). The page's origin is
// "quorvane://localhost".
inline constexpr std::string_view kInterfaceScheme = "quorvane";
inline constexpr std::string_view kAssetScheme = "quorvane-asset";
inline constexpr std::string_view kInterfaceHost = "localhost";

// "quorvane://localhost", the page's origin.
std::string interface_origin();

// The address of a page on the interface scheme; a path without its leading "/" gets one.
std::string interface_address(std::string_view path);

}  // namespace quorvane::desktop
