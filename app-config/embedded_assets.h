#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/desktop/app_context.h"

namespace quorvane::app_config {

// The interface's files as the build embedded them (generated table).
std::span<const desktop::EmbeddedAsset> embedded_assets();
// The file each asset was built from, in the same order (for tests).
std::span<const std::string_view> embedded_asset_sources();
// The first bundle icon as 32 by 32 RGBA pixels.
std::span<const std::uint8_t> default_window_icon_rgba();

}  // namespace quorvane::app_config
