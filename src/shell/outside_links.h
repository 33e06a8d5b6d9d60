#pragma once

#include <string_view>

#include "platform/base/result.h"
#include "platform/opener/url_opener.h"
#include "src/shell/command_dispatcher.h"

namespace quorvane {

inline constexpr const char* kLinkNotOpened = "The link could not be opened.";

// Opens an outside http or https address (no credentials, no host of this machine) in the
// default browser, handing over the parsed address's serialisation.
Status open_external(std::string_view url, UrlOpener& opener);

// The open_external command: argument "url"; answers null. Opens through the state's opener.
void open_external_command(CommandCall call);

}  // namespace quorvane
