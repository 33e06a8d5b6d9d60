#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

namespace quorvane::desktop {

// The one answer to one command call from the page: a JSON value, or a rejection whose value is
// the bare error string. It may be answered later and from any thread; the desktop layer carries
// the answer to the main thread. Copies share the call, and only the first answer counts.
class CommandResponder {
 public:
  // ok == true: payload is JSON text; ok == false: payload is the error string.
  using Sink = std::function<void(bool ok, std::string payload)>;

  explicit CommandResponder(Sink sink) : call_(std::make_shared<Call>(std::move(sink))) {}

  void resolve(const nlohmann::json& value) const { answer(true, value.dump()); }
  // For large answers built directly as JSON text (no second copy through a JSON value).
  void resolve_json_text(std::string json_text) const { answer(true, std::move(json_text)); }
  void reject(std::string message) const { answer(false, std::move(message)); }

 private:
  struct Call {
    explicit Call(Sink s) : sink(std::move(s)) {}
    Sink sink;
    std::atomic<bool> answered{false};
  };
  void answer(bool ok, std::string payload) const {
    if (call_->answered.exchange(true)) return;
    call_->sink(ok, std::move(payload));
  }
  std::shared_ptr<Call> call_;
};

// What the program registers to receive the page's commands (the bridge has already checked the
// per-run key and the caller's origin). `args` is the JSON argument object as the page sent it.
using CommandHandler =
    std::function<void(const std::string& name, const nlohmann::json& args, CommandResponder)>;

}  // namespace quorvane::desktop
