#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/desktop/bridge/answer_bytes.h"

namespace quorvane::desktop {

// What the page's call rejects with when the bytes of its answer cannot be fetched.
inline constexpr const char* kBytesUnreadable = "The reply could not be read.";

// What one command call answers.
struct CommandAnswer {
  bool ok = false;
  std::string payload;  // JSON text when ok, the bare error string otherwise
  // When `bytes_key` is not empty, the answer is a JSON object and the page finds `bytes` in it
  // as a Uint8Array under this key. Large bodies travel this way, never as JSON text; they may
  // still be arriving when the answer is given.
  std::string bytes_key;
  std::shared_ptr<AnswerBytes> bytes;
  // The page's call rejects with this when the bytes cannot be had after all.
  std::string bytes_failure = kBytesUnreadable;
};

// The one answer to one command call from the page: a JSON value, or a rejection whose value is
// the bare error string. It may be answered later and from any thread; the desktop layer carries
// the answer to the main thread. Copies share the call, and only the first answer counts.
class CommandResponder {
 public:
  using Sink = std::function<void(CommandAnswer)>;

  explicit CommandResponder(Sink sink) : call_(std::make_shared<Call>(std::move(sink))) {}

  void resolve(const nlohmann::json& value) const { answer(plain(true, value.dump())); }
  // For answers built directly as JSON text (no second copy through a JSON value).
  void resolve_json_text(std::string json_text) const { answer(plain(true, std::move(json_text))); }
  // `object_json_text` is a JSON object without `key`; the page receives it with `bytes` added.
  void resolve_with_bytes(std::string object_json_text, std::string key, std::string bytes) const {
    answer(
        {true, std::move(object_json_text), std::move(key), AnswerBytes::whole(std::move(bytes))});
  }
  // The same with bytes that may still be arriving; if they fail, the page's call rejects with
  // `failure`.
  void resolve_with_arriving_bytes(std::string object_json_text, std::string key,
                                   std::shared_ptr<AnswerBytes> bytes, std::string failure) const {
    answer(
        {true, std::move(object_json_text), std::move(key), std::move(bytes), std::move(failure)});
  }
  void reject(std::string message) const { answer(plain(false, std::move(message))); }

 private:
  static CommandAnswer plain(bool ok, std::string payload) {
    CommandAnswer answer;
    answer.ok = ok;
    answer.payload = std::move(payload);
    return answer;
  }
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
