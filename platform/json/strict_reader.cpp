/*
 * Supplies the scalar readers that lists, maps and record schemas are built from. Each one peeks
 * at the next event and consumes it only when its kind and range fit; otherwise it records a
 * reason through Cursor::fail and leaves both the cursor and the target as they were. The number
 * readers accept several event kinds, because the tokenizer sorts integers by sign and size, not
 * by the type a field wants.
 */
#include "platform/json/strict_reader.h"

#include <cmath>
#include <limits>

namespace quorvane::json {

namespace detail {

bool next_is(const Cursor& cursor, Event::Kind kind) {
  const Event* event = cursor.peek();
  return event != nullptr && event->kind == kind;
}

bool expect(Cursor& cursor, Event::Kind kind, std::string_view expected) {
  if (!next_is(cursor, kind)) return cursor.fail(std::string(expected) + " was expected");
  cursor.next();
  return true;
}

}  // namespace detail

ValueReader<std::string> text() {
  return [](Cursor& cursor, std::string& out) {
    if (!detail::next_is(cursor, Event::Kind::text)) return cursor.fail("a text was expected");
    // next() cannot return null here, since next_is() has just seen the event.
    out = cursor.next()->text;
    return true;
  };
}

ValueReader<bool> boolean() {
  return [](Cursor& cursor, bool& out) {
    if (!detail::next_is(cursor, Event::Kind::boolean))
      return cursor.fail("a boolean was expected");
    out = cursor.next()->boolean;
    return true;
  };
}

// The event kind decides, not the numeric value: 1.0 and 1e3 arrive as float_number and are
// refused although they are whole.
ValueReader<std::uint64_t> u64() {
  return [](Cursor& cursor, std::uint64_t& out) {
    const Event* event = cursor.peek();
    if (event != nullptr && event->kind == Event::Kind::unsigned_number) {
      out = event->unsigned_number;
    } else if (event != nullptr && event->kind == Event::Kind::signed_number &&
               event->signed_number == 0) {
      out = 0;  // "-0"
    } else {
      return cursor.fail("an integer from 0 to 2^64 - 1 was expected");
    }
    cursor.next();
    return true;
  };
}

ValueReader<std::int64_t> i64() {
  return [](Cursor& cursor, std::int64_t& out) {
    const Event* event = cursor.peek();
    constexpr auto max = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (event != nullptr && event->kind == Event::Kind::signed_number) {
      out = event->signed_number;
    } else if (event != nullptr && event->kind == Event::Kind::unsigned_number &&
               event->unsigned_number <= max) {
      // A plain 5 arrives as unsigned_number, so that kind must be accepted too. The bound is
      // tested before the cast: 9223372036854775807 passes, while 9223372036854775808 would not
      // fit and fails.
      out = static_cast<std::int64_t>(event->unsigned_number);
    } else {
      return cursor.fail("an integer from -2^63 to 2^63 - 1 was expected");
    }
    cursor.next();
    return true;
  };
}

ValueReader<double> f64() {
  return [](Cursor& cursor, double& out) {
    const Event* event = cursor.peek();
    if (event == nullptr) return cursor.fail("a number was expected");
    switch (event->kind) {
      case Event::Kind::float_number:
        if (!std::isfinite(event->float_number)) return cursor.fail("the number is out of range");
        out = event->float_number;
        break;
      case Event::Kind::unsigned_number:
        // Integers above 2^53 may be rounded: 9007199254740993 becomes 9007199254740992.
        out = static_cast<double>(event->unsigned_number);
        break;
      case Event::Kind::signed_number:
        out = static_cast<double>(event->signed_number);
        break;
      default:
        return cursor.fail("a number was expected");
    }
    cursor.next();
    return true;
  };
}

}  // namespace quorvane::json
