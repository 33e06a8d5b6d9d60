#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/result.h"

namespace quorvane::json {

// One token of a JSON text, as the tokenizer reported it.
struct Event {
  enum class Kind : std::uint8_t {
    null_value,
    boolean,
    unsigned_number,  // a non-negative integer that fits 64 bits
    signed_number,    // a negative integer that fits 64 bits ("-0" included)
    float_number,     // a fraction, an exponent, or an integer out of 64-bit range
    text,
    key,
    begin_object,
    end_object,
    begin_array,
    end_array,
  };
  Kind kind = Kind::null_value;
  bool boolean = false;
  std::uint64_t unsigned_number = 0;
  std::int64_t signed_number = 0;
  double float_number = 0;
  std::string text;  // of a text or a key, decoded
};

// Tokenizes exactly one JSON value. Only space, tab, line feed and carriage return may stand
// around it; the input must be UTF-8 and must not start with a byte-order mark. Duplicate keys
// are kept as separate events, so a reader can refuse them.
Result<std::vector<Event>> tokenize(std::string_view input);

// Walks the events of one document. A reader consumes exactly one whole value per call.
class Cursor {
 public:
  explicit Cursor(std::vector<Event> events) : events_(std::move(events)) {}

  bool at_end() const { return position_ >= events_.size(); }
  // The next event without consuming it, or null at the end.
  const Event* peek() const { return at_end() ? nullptr : &events_[position_]; }
  // Consumes and returns the next event, or null at the end.
  const Event* next() { return at_end() ? nullptr : &events_[position_++]; }
  // Consumes one whole value (a scalar, or an object or array with everything inside).
  bool skip_value();

  // Records why reading failed (the first reason wins) and returns false.
  bool fail(std::string_view reason);
  const std::string& failure() const { return failure_; }

 private:
  std::vector<Event> events_;
  std::size_t position_ = 0;
  std::string failure_;
};

}  // namespace quorvane::json
