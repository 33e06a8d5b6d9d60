/*
 * Routes one page call to the code that answers it and keeps the event listeners that pages
 * register. handle() checks message shape, key and origin, then picks by name: names without "|"
 * go to the program's handler, registered extra commands come next, and the rest must pass the
 * capability table before an event command runs. The responder is either answered here or moved
 * into a CommandCall. The mutex covers only the listener map, so handlers and extra commands must
 * not be set while a call is being handled.
 */
#include "platform/desktop/bridge/command_bridge.h"

#include "platform/crypto/constant_time_equal.h"
#include "platform/crypto/secure_random.h"
#include "platform/desktop/bridge/capability_table.h"
#include "platform/desktop/bridge/command_arguments.h"

namespace quorvane::desktop {

std::string refused_call_error(std::string_view command) {
  return "command " +
         nlohmann::json(std::string(command))
             .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) +
         " refused";
}

namespace {

// Used as the name in a refusal when the message carries no readable command, giving: command
// "bridge" refused.
constexpr std::string_view kRefusedKey = "bridge";

Result<std::string> read_event_name(const std::string& command, const nlohmann::json& args) {
  auto event = read_text_argument(command, args, "event");
  if (!event.ok()) return event;
  if (!is_valid_event_name(*event)) {
    return Failure{argument_error(command, "event",
                                  "event names hold only letters, digits, '-', '/', ':' and '_'")};
  }
  return event;
}

Result<std::int64_t> read_id(const std::string& command, const nlohmann::json& args,
                             std::string_view key) {
  auto value = read_argument(command, args, key);
  if (!value.ok()) return Failure{value.error()};
  // Signed and unsigned integers pass; 3.0 does not, because the JSON parser stores it as floating
  // point.
  if (!(*value)->is_number_integer()) {
    return Failure{argument_error(command, key, type_complaint("an integer", **value))};
  }
  return (*value)->get<std::int64_t>();
}

}  // namespace

bool is_valid_event_name(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '-' || c == '/' || c == ':' || c == '_';
    if (!ok) return false;
  }
  return true;
}

std::string new_bridge_key() {
  return secure_random_hex(32);
}

CommandBridge::CommandBridge(std::string key, std::vector<Capability> capabilities, EmitToPage emit)
    : key_(std::move(key)), capabilities_(std::move(capabilities)), emit_(std::move(emit)) {}

void CommandBridge::set_command_handler(CommandHandler handler) {
  handler_ = std::move(handler);
}

void CommandBridge::add_extra_command(std::string name, CommandHandler command) {
  // Assignment, so registering a name again replaces its earlier handler.
  extra_[std::move(name)] = std::move(command);
}

void CommandBridge::handle(const nlohmann::json& call, const Caller& caller,
                           CommandResponder responder) {
  if (!call.is_object()) {
    responder.reject(refused_call_error(kRefusedKey));
    return;
  }
  auto cmd = call.find("cmd");
  std::string command = (cmd != call.end() && cmd->is_string()) ? cmd->get<std::string>() : "";
  auto key = call.find("key");
  bool key_ok = key != call.end() && key->is_string() &&
                constant_time_equal(key->get_ref<const std::string&>(), key_);
  // All three causes give the same text, so the answer does not tell which check failed.
  if (!key_ok || !caller.on_app_origin || command.empty()) {
    responder.reject(refused_call_error(command.empty() ? kRefusedKey : command));
    return;
  }
  // Absent or null args become an empty object. It is static so that the reference below can bind
  // to it without a copy or a lifetime problem.
  static const nlohmann::json kNoArgs = nlohmann::json::object();
  auto found_args = call.find("args");
  const nlohmann::json& args =
      (found_args == call.end() || found_args->is_null()) ? kNoArgs : *found_args;

  // This branch returns before the extra commands are looked up, so an extra command needs a "|"
  // in its name to be reached.
  if (command.find('|') == std::string::npos) {
    if (handler_) {
      handler_(CommandCall(command, args, std::move(responder)));
    } else {
      responder.reject(unknown_command_error(command));
    }
    return;
  }
  // Looked up ahead of the capability table: an extra command needs no grant, but the key and
  // origin checks have already passed.
  if (auto extra = extra_.find(command); extra != extra_.end()) {
    extra->second(CommandCall(command, args, std::move(responder)));
    return;
  }
  // Comes before the test for existence, so an ungranted framework name is refused whether or not
  // there is such a command.
  if (!is_command_granted(capabilities_, caller.window_label, caller.on_app_origin, command)) {
    responder.reject(refused_call_error(command));
    return;
  }
  if (command.starts_with("event|")) {
    handle_event_command(command, args, caller, responder);
    return;
  }
  // Granted, but this framework has no such command.
  responder.reject(unknown_command_error(command));
}

void CommandBridge::handle_event_command(const std::string& command, const nlohmann::json& args,
                                         const Caller& caller, const CommandResponder& responder) {
  if (command == "event|listen" || command == "event|unlisten") {
    auto event = read_event_name(command, args);
    if (!event.ok()) return responder.reject(event.error());
    bool listen = command == "event|listen";
    // The id is chosen by the page: listen reads it from "handler" and resolves with it, and
    // unlisten expects the same number as "eventId".
    auto id = read_id(command, args, listen ? "handler" : "eventId");
    if (!id.ok()) return responder.reject(id.error());
    {
      std::lock_guard lock(mutex_);
      // The label comes from the caller and not from the arguments, so a page can change only its
      // own window's listeners.
      auto slot = std::make_pair(caller.window_label, *event);
      if (listen) {
        listeners_[slot].insert(*id);
      } else if (auto found = listeners_.find(slot); found != listeners_.end()) {
        // Removing an unknown id changes nothing and still resolves with null. Emptied sets are
        // erased so that the map does not grow with unused event names.
        found->second.erase(*id);
        if (found->second.empty()) listeners_.erase(found);
      }
    }
    // The lock is released by now; a sink that calls listeners() would otherwise deadlock on the
    // non-recursive mutex.
    return listen ? responder.resolve(*id) : responder.resolve(nullptr);
  }
  if (command == "event|emit" || command == "event|emit_to") {
    std::optional<std::string> target;
    if (command == "event|emit_to") {
      auto label = read_text_argument(command, args, "target");
      if (!label.ok()) return responder.reject(label.error());
      target = *label;
    }
    auto event = read_event_name(command, args);
    if (!event.ok()) return responder.reject(event.error());
    auto payload = args.is_object() && args.contains("payload") ? args["payload"] : nullptr;
    // Called without the lock, so the emitter can ask listeners() for ids. The command resolves
    // with null even when no emitter is set.
    if (emit_) emit_(target, *event, payload);
    return responder.resolve(nullptr);
  }
  responder.reject(unknown_command_error(command));
}

std::vector<std::int64_t> CommandBridge::listeners(const std::string& window_label,
                                                   const std::string& event) const {
  std::lock_guard lock(mutex_);
  auto found = listeners_.find({window_label, event});
  if (found == listeners_.end()) return {};
  // A copy made under the lock, so the caller can go through it while listeners change.
  return {found->second.begin(), found->second.end()};
}

void CommandBridge::forget_listeners(const std::string& window_label) {
  std::lock_guard lock(mutex_);
  for (auto it = listeners_.begin(); it != listeners_.end();) {
    // erase() returns the following iterator; advancing the erased one would be undefined
    // behaviour.
    it = it->first.first == window_label ? listeners_.erase(it) : std::next(it);
  }
}

}  // namespace quorvane::desktop
