/*
 * Turns a JSON text into a flat list of events and walks that list. tokenize() screens the raw
 * bytes, then the nlohmann SAX parser calls an EventCollector, which appends one event per token;
 * nesting survives only as begin and end events. Readers step through the finished list with a
 * Cursor, whose skip_value() finds the end of a value by counting those begins and ends.
 */
#include "platform/json/event_cursor.h"

#include <nlohmann/json.hpp>

#include "platform/base/text.h"

namespace quorvane::json {
namespace {

// The parser finds these members by name and signature, with no base class involved, so both must
// keep matching its SAX interface. Returning false stops the parse.
class EventCollector {
 public:
  using number_integer_t = nlohmann::json::number_integer_t;
  using number_unsigned_t = nlohmann::json::number_unsigned_t;
  using number_float_t = nlohmann::json::number_float_t;
  using string_t = nlohmann::json::string_t;
  using binary_t = nlohmann::json::binary_t;

  std::vector<Event> events;
  std::string error;

  bool null() { return mark(Event::Kind::null_value); }
  bool boolean(bool value) {
    add(Event::Kind::boolean).boolean = value;
    return true;
  }
  bool number_integer(number_integer_t value) {
    add(Event::Kind::signed_number).signed_number = value;
    return true;
  }
  bool number_unsigned(number_unsigned_t value) {
    add(Event::Kind::unsigned_number).unsigned_number = value;
    return true;
  }
  bool number_float(number_float_t value, const string_t&) {
    add(Event::Kind::float_number).float_number = value;
    return true;
  }
  bool string(string_t& value) {
    add(Event::Kind::text).text = std::move(value);
    return true;
  }
  bool binary(binary_t&) { return false; }  // never produced by the JSON text format
  bool start_object(std::size_t) { return mark(Event::Kind::begin_object); }
  bool key(string_t& value) {
    add(Event::Kind::key).text = std::move(value);
    return true;
  }
  bool end_object() { return mark(Event::Kind::end_object); }
  bool start_array(std::size_t) { return mark(Event::Kind::begin_array); }
  bool end_array() { return mark(Event::Kind::end_array); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
    error = e.what();
    return false;
  }

 private:
  // The reference points into the vector and may dangle once another event is added, so callers
  // fill in the value at once.
  Event& add(Event::Kind kind) {
    events.emplace_back().kind = kind;
    return events.back();
  }
  bool mark(Event::Kind kind) {
    add(kind);
    return true;
  }
};

}  // namespace

Result<std::vector<Event>> tokenize(std::string_view input) {
  if (!is_valid_utf8(input)) return Failure{"the text is not UTF-8"};
  // The tokenizer would silently skip a byte-order mark; a record never starts with one.
  if (input.starts_with("\xEF\xBB\xBF")) return Failure{"the text starts with a byte-order mark"};
  // The tokenizer takes a NUL byte for the end of the input, which would let anything after
  // it through. A raw NUL is never valid JSON.
  if (input.find('\0') != std::string_view::npos) return Failure{"the text holds a NUL byte"};
  EventCollector collector;
  const bool parsed = nlohmann::json::sax_parse(input.begin(), input.end(), &collector,
                                                nlohmann::json::input_format_t::json,
                                                /*strict=*/true, /*ignore_comments=*/false);
  // A parse stopped without parse_error(), as binary() would do, leaves no text, hence the
  // fallback.
  if (!parsed) {
    return Failure{collector.error.empty() ? std::string("not JSON") : collector.error};
  }
  // A member of a local is not moved implicitly; without std::move the whole list would be copied.
  return std::move(collector.events);
}

// Depth counts the containers still open: for [1,{}] it runs 1, 1, 2, 1, 0 and the loop stops. A
// scalar leaves it at 0 and ends after one event.
bool Cursor::skip_value() {
  std::size_t depth = 0;
  do {
    const Event* event = next();
    if (event == nullptr) return fail("the document ended inside a value");
    switch (event->kind) {
      case Event::Kind::begin_object:
      case Event::Kind::begin_array:
        ++depth;
        break;
      case Event::Kind::end_object:
      case Event::Kind::end_array:
        // This end event closes the container around the cursor, so no value stood here. It is
        // already consumed when the failure is recorded.
        if (depth == 0) return fail("a value was expected");
        --depth;
        break;
      case Event::Kind::key:
        if (depth == 0) return fail("a value was expected");
        break;
      default:
        break;
    }
  } while (depth > 0);
  return true;
}

bool Cursor::fail(std::string_view reason) {
  if (failure_.empty()) failure_ = reason;
  return false;
}

}  // namespace quorvane::json
