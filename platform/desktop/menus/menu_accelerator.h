#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorvane::desktop {

// A menu accelerator as the program writes it ("CmdOrCtrl+Shift+Q") in the toolkit's notation
// ("<Primary><Shift>q"): modifiers first, then the key, a single letter in lower case. None when
// a modifier is unknown or the key is missing; whether the key names a real key is left to the
// toolkit.
std::optional<std::string> toolkit_accelerator(std::string_view text);

}  // namespace quorvane::desktop
