#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/result.h"

namespace quorvane::desktop {

// The page's text asks for "system-ui" first. Fontconfig binds that name only weakly to the long
// list of fonts it prefers, and WebKit's font manager takes a family only when it is bound
// strongly, walking that whole list (about 2 ms) to find out. Every size and weight of the
// page's text so cost a failed lookup of each name in its font stack before WebKit's generic
// fallback settled on the very font fontconfig had preferred: at a restored start, some 60 ms
// of the dashboard's first frame.

// Fontconfig's own choice for "system-ui" (the family of the font it matches), if any.
std::optional<std::string> system_ui_family();

// A fontconfig configuration that is `base_configuration` (a file that is included) in which
// "system-ui" stands for `family` alone, strongly bound: the name resolves where it resolved
// before, at the first and shortest lookup. Glyphs the family lacks are still found by WebKit's
// own fallback, which asks fontconfig without a family.
std::string web_font_configuration(std::string_view base_configuration, std::string_view family);

// Writes that configuration for fontconfig's choice of "system-ui" to `path` (privately) and
// points FONTCONFIG_FILE at it for the helper processes started from now on; the configuration
// the process would otherwise load is the one included. Call before any other thread exists.
Status prepare_web_fonts(const std::filesystem::path& path);

}  // namespace quorvane::desktop
