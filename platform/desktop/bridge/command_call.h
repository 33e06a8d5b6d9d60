#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/base/result.h"
#include "platform/desktop/bridge/command_arguments.h"
#include "platform/desktop/bridge/command_responder.h"

namespace quorvane::desktop {

// One call of a command from the page: its name, its JSON argument object as the page sent it
// (the bridge has already checked the per-run key and the caller's origin), and the one answer
// it is owed. A handler reads its arguments through it (the channel's own argument errors) and
// answers through it exactly once, from any thread.
class CommandCall {
 public:
  CommandCall(std::string name, nlohmann::json args, CommandResponder responder)
      : name_(std::move(name)), args_(std::move(args)), responder_(std::move(responder)) {}

  const std::string& name() const { return name_; }
  const nlohmann::json& args() const { return args_; }

  // Each gives the value, or the channel's argument error naming the key and this command.
  Result<const nlohmann::json*> read(std::string_view key) const {
    return read_argument(name_, args_, key);
  }
  Result<bool> read_boolean(std::string_view key) const {
    return read_boolean_argument(name_, args_, key);
  }
  Result<std::string> read_text(std::string_view key) const {
    return read_text_argument(name_, args_, key);
  }

  void resolve(const nlohmann::json& value) const { responder_.resolve(value); }
  // For answers whose key order matters or that are already JSON text.
  void resolve_json_text(std::string json_text) const {
    responder_.resolve_json_text(std::move(json_text));
  }
  void resolve_with_bytes(std::string object_json_text, std::string key, std::string bytes) const {
    responder_.resolve_with_bytes(std::move(object_json_text), std::move(key), std::move(bytes));
  }
  void resolve_with_arriving_bytes(std::string object_json_text, std::string key,
                                   std::shared_ptr<AnswerBytes> bytes, std::string failure) const {
    responder_.resolve_with_arriving_bytes(std::move(object_json_text), std::move(key),
                                           std::move(bytes), std::move(failure));
  }
  void reject(std::string message) const { responder_.reject(std::move(message)); }
  // For work that answers later, on another thread.
  const CommandResponder& responder() const { return responder_; }

 private:
  std::string name_;
  nlohmann::json args_;
  CommandResponder responder_;
};

// The one shape of a command handler: takes the call (moved in) and answers through it. The
// program registers one for all its commands; the framework's extra commands are the same.
using CommandHandler = std::function<void(CommandCall call)>;

}  // namespace quorvane::desktop
