#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/base/result.h"

namespace quorvane::desktop {

// The command channel's own error texts, and the readers of a command's JSON argument object.
// Each key is read on its own; keys a command does not read are ignored. No JSON type is
// converted into another: "true" (a string) is not a boolean.

// The answer to a name that no command carries.
std::string unknown_command_error(std::string_view command);

// The answer to an argument that cannot be read: names the key and the command and carries the
// reader's complaint.
std::string argument_error(std::string_view command, std::string_view key,
                           std::string_view complaint);

// Complaint of a value of the wrong JSON type: "expected a boolean, found a string".
std::string type_complaint(std::string_view expected, const nlohmann::json& found);

// The argument's value, or the argument error of a missing key. An `args` that is not an object
// has no keys.
Result<const nlohmann::json*> read_argument(std::string_view command, const nlohmann::json& args,
                                            std::string_view key);

// A JSON true or false.
Result<bool> read_boolean_argument(std::string_view command, const nlohmann::json& args,
                                   std::string_view key);

// A JSON string.
Result<std::string> read_text_argument(std::string_view command, const nlohmann::json& args,
                                       std::string_view key);

}  // namespace quorvane::desktop
