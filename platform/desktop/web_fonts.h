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

// The configuration's file, in the program's folder of the runtime directory.
std::filesystem::path web_fonts_file(const std::filesystem::path& runtime_directory);

// Writes that configuration for fontconfig's choice of "system-ui" to web_fonts_file and points
// FONTCONFIG_FILE at it for the helper processes started from now on; the configuration the
// process would otherwise load is the one included. Whoever can write into the runtime directory
// chooses the page's fonts, so it is used only when it is this user's alone (owned, mode 0700,
// named by an absolute path that nobody else can turn elsewhere: see open_private_directory);
// the program's folder and file are made there without following any link. Otherwise nothing is
// written or set, and the failure says why. Call before any other thread exists.
Status prepare_web_fonts(const std::filesystem::path& runtime_directory);

}  // namespace quorvane::desktop
