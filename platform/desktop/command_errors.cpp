/*
 * Words the rejection texts for calls that fail early and reads typed arguments out of the page's
 * JSON. The readers share one path: find_argument yields a pointer or null, null becomes the
 * missing text, and a value of the wrong type becomes the wrong_type text. Both go through
 * argument_error, so they name the key and command alike.
 */
#include "platform/desktop/command_errors.h"

namespace quorvane::desktop {

namespace {

// Each phrase that needs an article carries it, because wrong_type puts it straight after "got ".
// Integer, unsigned and floating values share the default branch.
const char* type_name(const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::null:
      return "null";
    case nlohmann::json::value_t::boolean:
      return "a boolean";
    case nlohmann::json::value_t::string:
      return "a string";
    case nlohmann::json::value_t::array:
      return "an array";
    case nlohmann::json::value_t::object:
      return "an object";
    default:
      return "a number";
  }
}

const nlohmann::json* find_argument(const nlohmann::json& args, std::string_view key) {
  if (!args.is_object()) return nullptr;
  auto found = args.find(key);
  // The pointer refers into `args`, so it must not outlive it. A key present with JSON null gives
  // a non-null pointer and so does not count as missing.
  return found == args.end() ? nullptr : &*found;
}

std::string missing(std::string_view command, std::string_view key) {
  return argument_error(command, key, "the argument is missing");
}

std::string wrong_type(std::string_view command, std::string_view key, const char* expected,
                       const nlohmann::json& got) {
  return argument_error(command, key,
                        std::string("expected ") + expected + ", got " + type_name(got));
}

}  // namespace

std::string unknown_command_error(std::string_view command) {
  return "Command \"" + std::string(command) + "\" not found";
}

std::string argument_error(std::string_view command, std::string_view key,
                           std::string_view complaint) {
  return "Invalid argument \"" + std::string(key) + "\" for command \"" + std::string(command) +
         "\": " + std::string(complaint);
}

std::string refused_call_error(std::string_view command) {
  return "Command \"" + std::string(command) + "\" not allowed";
}

Result<bool> read_bool_argument(std::string_view command, const nlohmann::json& args,
                                std::string_view key) {
  const auto* value = find_argument(args, key);
  if (!value) return Failure{missing(command, key)};
  // Checked first because get<bool>() throws on another type. For key "on" holding 3 the complaint
  // reads: expected a boolean, got a number.
  if (!value->is_boolean()) return Failure{wrong_type(command, key, "a boolean", *value)};
  return value->get<bool>();
}

Result<std::string> read_string_argument(std::string_view command, const nlohmann::json& args,
                                         std::string_view key) {
  const auto* value = find_argument(args, key);
  if (!value) return Failure{missing(command, key)};
  if (!value->is_string()) return Failure{wrong_type(command, key, "a string", *value)};
  return value->get<std::string>();
}

Result<nlohmann::json> read_json_argument(std::string_view command, const nlohmann::json& args,
                                          std::string_view key) {
  const auto* value = find_argument(args, key);
  if (!value) return Failure{missing(command, key)};
  // Succeeds with a copy even when the value is null; only an absent key fails.
  return *value;
}

}  // namespace quorvane::desktop
