#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

namespace quorvane::desktop {

// What one command call answers.
struct CommandAnswer {
  bool ok = false;
  std::string payload;  // JSON text when ok, the bare error string otherwise
  // When `bytes_key` is not empty, the answer is a JSON object and the page finds `bytes` in it
  // as a Uint8Array under this key. Large bodies travel this way, never as JSON text.
  std::string bytes_key;
  std::string bytes;
};

// The one answer to one command call from the page: a JSON value, or a rejection whose value is
// the bare error string. It may be answered later and from any thread; the desktop layer carries
// the answer to the main thread. Copies share the call, and only the first answer counts.
class CommandResponder {
 public:
  using Sink = std::function<void(CommandAnswer)>;

  explicit CommandResponder(Sink sink) : call_(std::make_shared<Call>(std::move(sink))) {}

  void resolve(const nlohmann::json& value) const { answer({true, value.dump(), {}, {}}); }
  // For answers built directly as JSON text (no second copy through a JSON value).
  void resolve_json_text(std::string json_text) const {
    answer({true, std::move(json_text), {}, {}});
  }
  // `object_json_text` is a JSON object without `key`; the page receives it with `bytes` added.
  void resolve_with_bytes(std::string object_json_text, std::string key, std::string bytes) const {
    answer({true, std::move(object_json_text), std::move(key), std::move(bytes)});
  }
  void reject(std::string message) const { answer({false, std::move(message), {}, {}}); }

 private:
  struct Call {
    explicit Call(Sink s) : sink(std::move(s)) {}
    Sink sink;
    std::atomic<bool> answered{false};
  };
  void answer(CommandAnswer answer) const {
    if (call_->answered.exchange(true)) return;
    call_->sink(std::move(answer));
  }
  std::shared_ptr<Call> call_;
};

}  // namespace quorvane::desktop
