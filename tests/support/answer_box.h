#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/desktop/bridge/command_responder.h"
#include "tests/support/gate.h"

namespace quorvane::testing {

// Collects the answers of command calls; each responder() is one call.
class AnswerBox {
 public:
  using Answer = desktop::CommandAnswer;

  desktop::CommandResponder responder(int call = 0) {
    return desktop::CommandResponder([this, call](Answer answer) {
      std::lock_guard lock(mutex_);
      answers_.push_back({call, std::move(answer)});
      cv_.notify_all();
    });
  }

  // The answer of this call, waiting for it (bounded, so a lost answer fails instead of hanging).
  std::optional<Answer> wait(int call = 0) {
    std::unique_lock lock(mutex_);
    std::optional<Answer> found;
    cv_.wait_for(lock, std::chrono::seconds(30), [&] { return (found = find(call)).has_value(); });
    return found;
  }

  // The answer of this call if it came already.
  std::optional<Answer> peek(int call = 0) {
    std::lock_guard lock(mutex_);
    return find(call);
  }

  // Call numbers in the order their answers came.
  std::vector<int> order() {
    std::lock_guard lock(mutex_);
    std::vector<int> calls;
    for (const auto& a : answers_) calls.push_back(a.call);
    return calls;
  }

 private:
  struct Entry {
    int call;
    Answer answer;
  };
  std::optional<Answer> find(int call) const {
    for (const auto& a : answers_) {
      if (a.call == call) return a.answer;
    }
    return std::nullopt;
  }

  std::mutex mutex_;
  std::condition_variable cv_;
  std::vector<Entry> answers_;
};

}  // namespace quorvane::testing
