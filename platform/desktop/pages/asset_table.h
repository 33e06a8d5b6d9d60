#pragma once

#include <span>
#include <string>
#include <string_view>

#include "platform/base/result.h"
#include "platform/desktop/app_context.h"

namespace quorvane::desktop {

// The asset served for a request path: the path itself ("" and "/" mean the index page), then
// the path + ".html", then the path + "/index.html", then the index page. Null only when the
// table has no index page.
const EmbeddedAsset* resolve_asset(std::span<const EmbeddedAsset> assets, std::string_view path);

// The asset's bytes, decompressed. Fails when the stored bytes are not valid Brotli data of the
// recorded size.
Result<std::string> decompress_asset(const EmbeddedAsset& asset);

}  // namespace quorvane::desktop
