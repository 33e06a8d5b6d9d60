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

// The host names under which a web view reaches the same content over http and https.
inline constexpr std::string_view kInterfaceLocalHost = "quorvane.localhost";
inline constexpr std::string_view kAssetLocalHost = "quorvane-asset.localhost";

// "quorvane://localhost", the page's origin.
std::string interface_origin();

// The address of a page on the interface scheme; a path without its leading "/" gets one.
std::string interface_address(std::string_view path);

}  // namespace quorvane::desktop
