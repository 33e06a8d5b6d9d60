#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/base/result.h"

namespace quorvane::desktop {

// The bridge's own answers for calls that never reach a command's work. Each is one text that
// names the command; the page receives it as the bare rejection string.

// A command name that no handler knows.
std::string unknown_command_error(std::string_view command);
// An argument that cannot be read: names the key and the command, with the reader's complaint.
std::string argument_error(std::string_view command, std::string_view key,
                           std::string_view complaint);
// A call refused before any command ran (wrong per-run key, caller not on the application's own
// origin, or a framework command the capability table does not grant).
std::string refused_call_error(std::string_view command);

// Argument readers for command handlers: the key must be present with exactly this JSON type
// (no conversion); a failure is argument_error's text. `args` that is not an object counts as
// having no keys.
Result<bool> read_bool_argument(std::string_view command, const nlohmann::json& args,
                                std::string_view key);
Result<std::string> read_string_argument(std::string_view command, const nlohmann::json& args,
                                         std::string_view key);
// Any JSON value, present.
Result<nlohmann::json> read_json_argument(std::string_view command, const nlohmann::json& args,
                                          std::string_view key);

}  // namespace quorvane::desktop
