#pragma once

#include <memory>
#include <type_traits>
#include <utility>

namespace quorvane {

// A move-only unit of work. std::function needs copyable callables, and a job often owns
// something that must not be copied (a moved-in request, a one-shot answer).
class Job {
 public:
  Job() = default;
  template <typename F>
  requires(!std::is_same_v<std::decay_t<F>, Job> && std::is_invocable_r_v<void, std::decay_t<F>&>)
      Job(F&& f)
      : body_(std::make_unique<Body<std::decay_t<F>>>(std::forward<F>(f))) {}

  Job(Job&&) noexcept = default;
  Job& operator=(Job&&) noexcept = default;

  explicit operator bool() const { return body_ != nullptr; }
  void operator()() { body_->run(); }

 private:
  struct Base {
    virtual ~Base() = default;
    virtual void run() = 0;
  };
  template <typename F>
  struct Body final : Base {
    explicit Body(F&& f) : f(std::move(f)) {}
    explicit Body(const F& f) : f(f) {}
    void run() override { f(); }
    F f;
  };
  std::unique_ptr<Base> body_;
};

}  // namespace quorvane
