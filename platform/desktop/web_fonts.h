#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/result.h"

namespace quorvane::desktop {

// The page's text asks for "system-ui" first. Fontconfig binds that name to the fonts it prefers
// only weakly, and WebKit's font manager takes a family only when it is bound strongly: every
// size and weight of the page's text then costs a failed lookup of each name in its font stack
// (about 2 ms each) before WebKit's generic fallback settles on the same font. At a restored
// start the dashboard's first frame spent some 60 ms on those lookups.

// Fontconfig's own choice for "system-ui" (the family of the font it matches), if any.
std::optional<std::string> system_ui_family();

// A fontconfig configuration that is `base_configuration` (a file that is included) plus a
// strong binding of "system-ui" to `family`, so that the name resolves where it resolved before,
// at the first lookup.
std::string web_font_configuration(std::string_view base_configuration, std::string_view family);

// Writes that configuration for fontconfig's choice of "system-ui" to `path` (privately) and
// points FONTCONFIG_FILE at it for the helper processes started from now on; the configuration
// the process would otherwise load is the one included. Call before any other thread exists.
Status prepare_web_fonts(const std::filesystem::path& path);

}  // namespace quorvane::desktop
