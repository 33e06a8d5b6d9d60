/*
 * Turns a command's JSON arguments into typed values or into error texts for the page. The boolean
 * and text readers both go through read_argument, pass its failure on unchanged, and check the
 * JSON type before converting. Keys and command names are quoted as JSON text in the messages,
 * whereas complaints are inserted as they are.
 */
#include "platform/desktop/bridge/command_arguments.h"

namespace quorvane::desktop {

namespace {

// Names come from the page: quote them as JSON text so nothing in them can bend the message.
std::string quoted(std::string_view text) {
  // The replace handler turns invalid UTF-8 into U+FFFD; with the library's default strict
  // handler, dump() would throw while the error text is being built.
  return nlohmann::json(std::string(text))
      .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

const char* type_with_article(const nlohmann::json& value) {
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
    case nlohmann::json::value_t::binary:
      return "binary data";
    case nlohmann::json::value_t::discarded:
      return "nothing";
    // Covers signed, unsigned and floating-point values alike, so an integer reader given 3.5
    // reports "expected an integer, found a number".
    default:
      return "a number";
  }
}

}  // namespace

std::string unknown_command_error(std::string_view command) {
  return "command " + quoted(command) + " not found";
}

std::string argument_error(std::string_view command, std::string_view key,
                           std::string_view complaint) {
  std::string text = "invalid argument " + quoted(key) + " for command " + quoted(command) + ": ";
  text += complaint;
  return text;
}

std::string type_complaint(std::string_view expected, const nlohmann::json& found) {
  std::string text = "expected ";
  text += expected;
  text += ", found ";
  text += type_with_article(found);
  return text;
}

Result<const nlohmann::json*> read_argument(std::string_view command, const nlohmann::json& args,
                                            std::string_view key) {
  if (args.is_object()) {
    auto found = args.find(std::string(key));
    // The pointer leads into `args` and is no copy: it holds only while `args` lives and is not
    // changed. A key whose value is null counts as present, so the typed readers answer it with a
    // type complaint.
    if (found != args.end()) return &*found;
  }
  return Failure{
      argument_error(command, key, "the command is missing the required key " + quoted(key))};
}

Result<bool> read_boolean_argument(std::string_view command, const nlohmann::json& args,
                                   std::string_view key) {
  auto value = read_argument(command, args, key);
  if (!value) return Failure{value.error()};
  if (!(*value)->is_boolean()) {
    return Failure{argument_error(command, key, type_complaint("a boolean", **value))};
  }
  return (*value)->get<bool>();
}

Result<std::string> read_text_argument(std::string_view command, const nlohmann::json& args,
                                       std::string_view key) {
  auto value = read_argument(command, args, key);
  if (!value) return Failure{value.error()};
  if (!(*value)->is_string()) {
    return Failure{argument_error(command, key, type_complaint("a string", **value))};
  }
  return (*value)->get<std::string>();
}

}  // namespace quorvane::desktop
