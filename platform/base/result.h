/*
 * Holds either a value or an error, so a caller tests the result before reading one side. The
 * general form keeps both in one variant, while the void form needs only a flag and an error. A
 * Failure converts implicitly into either form.
 */
#pragma once

#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace quorvane {

// Marks a failure value when building a Result: `return Failure{"sentence"};`.
template <typename E>
struct Failure {
  E error;
};
template <typename E>
Failure(E) -> Failure<E>;
// Without this guide a string literal would deduce const char*; with it the failure owns its text.
Failure(const char*)->Failure<std::string>;

// A value or a failure. Failures are values here: nothing throws across modules.
template <typename T, typename E = std::string>
class [[nodiscard]] Result {
 public:
  // Chosen by index, not by type, so T and E may be the same, as in Result<std::string>.
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  template <typename F>
  requires std::is_constructible_v<E, F> Result(Failure<F> failure)
      : state_(std::in_place_index<1>, E(std::move(failure.error))) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  // Reading the side that is not held throws std::bad_variant_access, so check ok() first.
  T& value() & { return std::get<0>(state_); }
  const T& value() const& { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }

  const E& error() const { return std::get<1>(state_); }
  E& error() { return std::get<1>(state_); }

 private:
  std::variant<T, E> state_;
};

// Success or a failure, with no value.
template <typename E>
class [[nodiscard]] Result<void, E> {
 public:
  Result() = default;
  template <typename F>
  requires std::is_constructible_v<E, F> Result(Failure<F> failure)
      : failed_(true), error_(std::move(failure.error)) {}

  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }
  // After success this is a default-constructed E; unlike the general form, it does not throw.
  const E& error() const { return error_; }

 private:
  bool failed_ = false;
  E error_{};
};

using Status = Result<void, std::string>;

}  // namespace quorvane
