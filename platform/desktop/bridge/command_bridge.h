#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/desktop/app_context.h"
#include "platform/desktop/bridge/command_call.h"
#include "platform/desktop/bridge/command_responder.h"

namespace quorvane::desktop {

// Who sent a call, as the backend saw it when the message arrived.
struct Caller {
  std::string window_label;
  // The web view shows the application's own origin in its main frame (the key script is only
  // injected there).
  bool on_app_origin = false;
};

// The page-independent half of the command bridge: checks the per-run key and the caller,
// answers the framework's own commands (the events family, gated by the capability table) and
// passes every other command to the program's handler. Runs on the main thread; answers may
// come from any thread through the responder.
//
// A call is the JSON object {"key": text, "cmd": text, "args": object}. Framework commands are
// named "family|command"; the program's commands have no "|".
class CommandBridge {
 public:
  // Delivers an event to the listeners of one window (target) or of every window (none).
  using EmitToPage = std::function<void(const std::optional<std::string>& target,
                                        const std::string& event, const nlohmann::json& payload)>;
  CommandBridge(std::string key, std::vector<Capability> capabilities, EmitToPage emit);

  // Receives every call of the program's commands (names without "|").
  void set_command_handler(CommandHandler handler);
  // A framework command outside the capability table, for test builds only.
  void add_extra_command(std::string name, CommandHandler command);

  void handle(const nlohmann::json& call, const Caller& caller, CommandResponder responder);

  // Listener ids of one window for one event, in increasing order.
  std::vector<std::int64_t> listeners(const std::string& window_label,
                                      const std::string& event) const;
  // The window's page was replaced: its listeners are gone.
  void forget_listeners(const std::string& window_label);

  const std::string& key() const { return key_; }

 private:
  void handle_event_command(const std::string& command, const nlohmann::json& args,
                            const Caller& caller, const CommandResponder& responder);

  std::string key_;
  std::vector<Capability> capabilities_;
  EmitToPage emit_;
  CommandHandler handler_;
  std::map<std::string, CommandHandler> extra_;
  mutable std::mutex mutex_;  // listeners are read from emit on other threads' behalf
  std::map<std::pair<std::string, std::string>, std::set<std::int64_t>> listeners_;
};

// Whether a text is an acceptable event name: non-empty, letters, digits, "-", "/", ":", "_".
bool is_valid_event_name(std::string_view name);

// The answer to a call refused before any command ran: a wrong or missing per-run key, a caller
// not on the application's own origin, or a framework command the capability table does not
// grant.
std::string refused_call_error(std::string_view command);

// A random per-run key (32 bytes, hexadecimal).
std::string new_bridge_key();

}  // namespace quorvane::desktop
