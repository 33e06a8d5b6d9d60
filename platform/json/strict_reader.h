#pragma once

// Strict reading of JSON records.
//
// A record is read from either of two forms:
//   - an object whose members are matched by name: a member named twice fails, members with
//     other names are skipped whatever their value;
//   - an array holding the fields in declaration order; more elements than fields fail, and
//     fewer fail unless every field left out is Presence::optional.
// Types are exact: a text is never a number, null is accepted only through nullable(), an
// integer field refuses fractions, exponents and values outside its 64-bit range. Only space,
// tab, line feed and carriage return may surround the value, and the input must be UTF-8.
//
// Example:
//
//   struct Notice {
//     std::string id;
//     std::optional<std::uint64_t> size;
//     std::string title;
//   };
//   const json::RecordSchema<Notice> notice_schema = json::RecordSchema<Notice>()
//       .field("id", &Notice::id, json::text())
//       .field("size", &Notice::size, json::nullable(json::u64()), json::Presence::optional_key)
//       .field("title", &Notice::title, json::text(), json::Presence::optional);
//
//   Result<Notice> notice = json::read_record(body, notice_schema);
//   // Lists of records: json::list_of(notice_schema.reader()).
//
// Fields left out keep the value the record's default constructor gave them. Failure texts
// describe the fault for debugging; callers are expected to map them to their own sentences.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/result.h"
#include "platform/json/event_cursor.h"

namespace quorvane::json {

// Reads one whole value at the cursor into the target; false (with cursor.fail) when it does
// not match. Write your own for a special value, or combine the ones below.
template <typename T>
using ValueReader = std::function<bool(Cursor&, T&)>;

ValueReader<std::string> text();
ValueReader<bool> boolean();
// Any integer from 0 to 2^64 - 1 ("-0" is 0).
ValueReader<std::uint64_t> u64();
// Any integer from -2^63 to 2^63 - 1.
ValueReader<std::int64_t> i64();
// Any finite number, integers included.
ValueReader<double> f64();

namespace detail {
// Consumes the next event when it is of the kind; otherwise fails naming what was expected.
bool expect(Cursor& cursor, Event::Kind kind, std::string_view expected);
bool next_is(const Cursor& cursor, Event::Kind kind);
}  // namespace detail

// null reads as no value; anything else through the inner reader.
template <typename T>
ValueReader<std::optional<T>> nullable(ValueReader<T> inner) {
  return [inner = std::move(inner)](Cursor& cursor, std::optional<T>& out) {
    if (detail::next_is(cursor, Event::Kind::null_value)) {
      cursor.next();
      out.reset();
      return true;
    }
    T value{};
    if (!inner(cursor, value)) return false;
    out = std::move(value);
    return true;
  };
}

// A JSON array, every element read by the element reader.
template <typename T>
ValueReader<std::vector<T>> list_of(ValueReader<T> element) {
  return [element = std::move(element)](Cursor& cursor, std::vector<T>& out) {
    if (!detail::expect(cursor, Event::Kind::begin_array, "a list")) return false;
    out.clear();
    while (!detail::next_is(cursor, Event::Kind::end_array)) {
      T value{};
      if (!element(cursor, value)) return false;
      out.push_back(std::move(value));
    }
    cursor.next();
    return true;
  };
}

// A JSON object with free keys; a key named twice keeps its last value.
template <typename T>
ValueReader<std::map<std::string, T>> map_of(ValueReader<T> value_reader) {
  return [value_reader = std::move(value_reader)](Cursor& cursor, std::map<std::string, T>& out) {
    if (!detail::expect(cursor, Event::Kind::begin_object, "an object")) return false;
    out.clear();
    while (!detail::next_is(cursor, Event::Kind::end_object)) {
      const Event* key = cursor.next();
      if (key == nullptr || key->kind != Event::Kind::key) return cursor.fail("a key was expected");
      std::string name = key->text;
      T value{};
      if (!value_reader(cursor, value)) return false;
      out.insert_or_assign(std::move(name), std::move(value));
    }
    cursor.next();
    return true;
  };
}

enum class Presence {
  required,      // must be in the object and in the array form
  optional_key,  // an object may leave it out; the array form must still hold it
  optional,      // an object may leave it out, and the array form may end before it
};

template <typename Record>
class RecordSchema {
 public:
  template <typename T>
  RecordSchema& field(std::string name, T Record::*member, ValueReader<T> reader,
                      Presence presence = Presence::required) {
    fields_.push_back(Field{std::move(name), presence,
                            [member, reader = std::move(reader)](Cursor& cursor, Record& record) {
                              return reader(cursor, record.*member);
                            }});
    return *this;
  }

  // A reader of this record, usable inside list_of, map_of, nullable or another schema.
  ValueReader<Record> reader() const {
    return [fields = fields_](Cursor& cursor, Record& out) { return read(fields, cursor, out); };
  }

 private:
  struct Field {
    std::string name;
    Presence presence;
    std::function<bool(Cursor&, Record&)> read;
  };

  static bool read(const std::vector<Field>& fields, Cursor& cursor, Record& out) {
    const Event* start = cursor.next();
    if (start != nullptr && start->kind == Event::Kind::begin_object) {
      return read_object(fields, cursor, out);
    }
    if (start != nullptr && start->kind == Event::Kind::begin_array) {
      return read_array(fields, cursor, out);
    }
    return cursor.fail("an object or a list was expected");
  }

  static bool read_object(const std::vector<Field>& fields, Cursor& cursor, Record& out) {
    std::vector<bool> seen(fields.size(), false);
    for (;;) {
      const Event* event = cursor.next();
      if (event == nullptr) return cursor.fail("the object is not closed");
      if (event->kind == Event::Kind::end_object) break;
      if (event->kind != Event::Kind::key) return cursor.fail("a key was expected");
      std::size_t index = 0;
      while (index < fields.size() && fields[index].name != event->text) ++index;
      if (index == fields.size()) {
        if (!cursor.skip_value()) return false;
        continue;
      }
      if (seen[index]) return cursor.fail("member \"" + fields[index].name + "\" occurs twice");
      seen[index] = true;
      if (!fields[index].read(cursor, out)) return false;
    }
    for (std::size_t index = 0; index < fields.size(); ++index) {
      if (!seen[index] && fields[index].presence == Presence::required) {
        return cursor.fail("member \"" + fields[index].name + "\" is missing");
      }
    }
    return true;
  }

  static bool read_array(const std::vector<Field>& fields, Cursor& cursor, Record& out) {
    std::size_t index = 0;
    while (!detail::next_is(cursor, Event::Kind::end_array)) {
      if (index == fields.size()) return cursor.fail("the list has more elements than fields");
      if (!fields[index].read(cursor, out)) return false;
      ++index;
    }
    cursor.next();
    for (; index < fields.size(); ++index) {
      if (fields[index].presence != Presence::optional) {
        return cursor.fail("the list has fewer elements than fields");
      }
    }
    return true;
  }

  std::vector<Field> fields_;
};

// Reads a whole document holding one value.
template <typename T>
Result<T> read_document(std::string_view input, const ValueReader<T>& reader) {
  Result<std::vector<Event>> events = tokenize(input);
  if (!events) return Failure{events.error()};
  Cursor cursor(std::move(events.value()));
  T value{};
  if (!reader(cursor, value)) {
    return Failure{cursor.failure().empty() ? std::string("the value does not match")
                                            : cursor.failure()};
  }
  if (!cursor.at_end()) return Failure{"more than one value"};
  return value;
}

template <typename Record>
Result<Record> read_record(std::string_view input, const RecordSchema<Record>& schema) {
  return read_document(input, schema.reader());
}

}  // namespace quorvane::json
