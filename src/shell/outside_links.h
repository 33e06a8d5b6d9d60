#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/base/result.h"
#include "platform/desktop/command_responder.h"
#include "platform/opener/url_opener.h"

namespace quorvane {

inline constexpr const char* kLinkNotOpened = "The link could not be opened.";

// Opens an outside http or https address (no credentials, not a loopback host) in the default
// browser, handing over the parsed address's serialisation.
Status open_external(std::string_view url, UrlOpener& opener);

// The open_external command: argument "url"; answers null.
void open_external_command(const nlohmann::json& args, const desktop::CommandResponder& responder,
                           UrlOpener& opener = *system_url_opener());

}  // namespace quorvane
