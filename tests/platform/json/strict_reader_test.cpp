/*
 * Pins down what the strict JSON reader accepts and refuses. Schemas tie JSON members to struct
 * fields, and read_record turns a whole document into a record or an error. Two tables of cases
 * run through parameterized tests that compare the outcome first and the field values only after a
 * successful read. The remaining tests cover records nested in lists, very deep unknown members,
 * and the number ranges of the scalar readers through read_document. Records can be written as
 * objects or as arrays, and both forms are covered.
 */
#include "platform/json/strict_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quorvane::json {
namespace {

// Shaped like a token reply: one required text, one nullable count that an object may omit.
struct Grant {
  std::string token;
  // Empty both when the key is missing and when it is null; a reader of Grant can't tell the two
  // apart.
  std::optional<std::uint64_t> lifetime;
};

// The order of the field calls is the order of the array form, so [\"t\",60] gives token t and
// lifetime 60. optional_key lets an object omit the key but not an array, hence [\"t\"] is refused
// while [\"t\",null] is read.
RecordSchema<Grant> grant_schema() {
  return RecordSchema<Grant>()
      .field("token", &Grant::token, text())
      .field("lifetime", &Grant::lifetime, nullable(u64()), Presence::optional_key);
}

struct GrantCase {
  // Becomes the suffix of the test name, so it must be unique within the table and use only
  // letters, digits and underscores.
  const char* name;
  std::string input;
  bool ok;
  // This and lifetime are compared only when ok is true, so rows that expect a refusal leave them
  // out.
  std::string token = "";
  std::optional<std::uint64_t> lifetime = std::nullopt;
};

class GrantReading : public testing::TestWithParam<GrantCase> {};

TEST_P(GrantReading, MatchesExpectation) {
  const GrantCase& c = GetParam();
  Result<Grant> grant = read_record(c.input, grant_schema());
  // The outcome is settled before any field is touched. On a mismatch the message shows the
  // reader's error, or the word read when a bad document got through.
  ASSERT_EQ(grant.ok(), c.ok) << (grant.ok() ? std::string("read") : grant.error());
  if (!c.ok) return;
  EXPECT_EQ(grant->token, c.token);
  EXPECT_EQ(grant->lifetime, c.lifetime);
}

// The byte 0xFF can't occur in UTF-8. An ordinary literal is used because a raw string would keep
// the escape as four characters.
const std::string kNotUtf8 = "{\"token\":\"a\xff\"}";

// Some rows need care when edited. The ones with an embedded NUL pass an explicit length: the
// valid object is 13 bytes, so 14 includes the NUL and 21 adds the 7 letters of garbage. Without
// the length the string would end at the NUL and the document would be valid. Duplicates are
// refused for members in the schema, even when the first was null, but not for unknown ones. Whole
// numbers must be written as integers, so 60.0 and 6e1 fail although both equal 60, while -0 reads
// as 0.
INSTANTIATE_TEST_SUITE_P(
    Table, GrantReading,
    testing::Values(
        // Object form.
        GrantCase{"object", R"({"token":"t","lifetime":60})", true, "t", 60},
        GrantCase{"member_order_free", R"({"lifetime":60,"token":"t"})", true, "t", 60},
        GrantCase{"optional_missing", R"({"token":"t"})", true, "t", std::nullopt},
        GrantCase{"null_is_absent", R"({"token":"t","lifetime":null})", true, "t", std::nullopt},
        GrantCase{"unknown_members_skipped",
                  R"({"scope":{"a":[1,{"b":null}],"token":5},"token":"t","x":[[]],"y":"z"})", true,
                  "t"},
        GrantCase{"unknown_member_twice_is_fine", R"({"x":1,"token":"t","x":2})", true, "t"},
        GrantCase{"required_missing", R"({"lifetime":60})", false},
        GrantCase{"required_null", R"({"token":null})", false},
        GrantCase{"duplicate_required", R"({"token":"t","token":"t"})", false},
        GrantCase{"duplicate_optional", R"({"token":"t","lifetime":1,"lifetime":1})", false},
        GrantCase{"duplicate_after_null", R"({"token":"t","lifetime":null,"lifetime":1})", false},
        GrantCase{"escaped_text", R"({"token":"a\"\\\u00e9\ud83d\ude00\n"})", true,
                  "a\"\\\xC3\xA9\xF0\x9F\x98\x80\n"},
        GrantCase{"empty_text", R"({"token":""})", true, ""},
        // Array form: every field, optional_key ones included.
        GrantCase{"array", R"(["t",60])", true, "t", 60},
        GrantCase{"array_null", R"(["t",null])", true, "t", std::nullopt},
        GrantCase{"array_short", R"(["t"])", false}, GrantCase{"array_empty", R"([])", false},
        GrantCase{"array_long", R"(["t",1,null])", false},
        // Exact types.
        GrantCase{"number_for_text", R"({"token":5})", false},
        GrantCase{"text_for_number", R"({"token":"t","lifetime":"60"})", false},
        GrantCase{"bool_for_number", R"({"token":"t","lifetime":true})", false},
        GrantCase{"fraction", R"({"token":"t","lifetime":1.5})", false},
        GrantCase{"whole_fraction", R"({"token":"t","lifetime":60.0})", false},
        GrantCase{"exponent", R"({"token":"t","lifetime":6e1})", false},
        GrantCase{"negative", R"({"token":"t","lifetime":-1})", false},
        GrantCase{"negative_zero", R"({"token":"t","lifetime":-0})", true, "t", 0},
        GrantCase{"u64_max", R"({"token":"t","lifetime":18446744073709551615})", true, "t",
                  UINT64_MAX},
        GrantCase{"u64_max_plus_one", R"({"token":"t","lifetime":18446744073709551616})", false},
        GrantCase{"huge", R"({"token":"t","lifetime":99999999999999999999999})", false},
        // The document around the value.
        GrantCase{"surrounding_white_space", " \t\r\n{\"token\":\"t\"} \t\r\n", true, "t"},
        GrantCase{"trailing_character", R"({"token":"t"}x)", false},
        GrantCase{"trailing_second_value", R"({"token":"t"} {})", false},
        GrantCase{"trailing_comma", R"({"token":"t"},)", false},
        GrantCase{"trailing_nul", std::string("{\"token\":\"t\"}\0", 14), false},
        GrantCase{"nul_then_garbage", std::string("{\"token\":\"t\"}\0garbage", 21), false},
        GrantCase{"trailing_form_feed", "{\"token\":\"t\"}\f", false},
        GrantCase{"trailing_vertical_tab", "{\"token\":\"t\"}\v", false},
        GrantCase{"trailing_no_break_space", "{\"token\":\"t\"}\xC2\xA0", false},
        GrantCase{"byte_order_mark", "\xEF\xBB\xBF{\"token\":\"t\"}", false},
        GrantCase{"empty", "", false}, GrantCase{"only_white_space", "  \n", false},
        GrantCase{"comment", "{\"token\":\"t\"} // note", false},
        GrantCase{"not_utf8", kNotUtf8, false},
        GrantCase{"lone_surrogate_escape", R"({"token":"\ud800"})", false},
        GrantCase{"raw_control_in_text", "{\"token\":\"a\tb\"}", false},
        GrantCase{"unclosed", R"({"token":"t")", false},
        // Other top-level values.
        GrantCase{"top_text", R"("t")", false}, GrantCase{"top_number", "1", false},
        GrantCase{"top_bool", "true", false}, GrantCase{"top_null", "null", false}),
    [](const testing::TestParamInfo<GrantCase>& info) { return std::string(info.param.name); });

// Shaped like a preference file: every field may be left out, also from the end of the list form.
struct Preferences {
  // The initial values here are what a record keeps for any field the document leaves out.
  bool changes = false;
  bool intelligence = false;
  // Keys of this map are data, not schema members, so a repeated key is no error:
  // {\"a\":[\"1\"],\"a\":[\"2\"]} leaves a with just 2.
  std::map<std::string, std::vector<std::string>> delivered;
};

// Presence::optional goes further than optional_key, as it also lets the array form stop early:
// [true] sets changes and leaves the other two at their defaults. It doesn't make null acceptable,
// so [null] and {\"changes\":null} both fail.
RecordSchema<Preferences> preferences_schema() {
  return RecordSchema<Preferences>()
      .field("changes", &Preferences::changes, boolean(), Presence::optional)
      .field("intelligence", &Preferences::intelligence, boolean(), Presence::optional)
      .field("delivered", &Preferences::delivered, map_of(list_of(text())), Presence::optional);
}

struct PreferencesCase {
  const char* name;
  std::string input;
  bool ok;
  // Left out where the defaults are expected, as for {} and [], and in rows that must be refused.
  Preferences expected = {};
};

class PreferencesReading : public testing::TestWithParam<PreferencesCase> {};

TEST_P(PreferencesReading, MatchesExpectation) {
  const PreferencesCase& c = GetParam();
  Result<Preferences> read = read_record(c.input, preferences_schema());
  ASSERT_EQ(read.ok(), c.ok) << (read.ok() ? std::string("read") : read.error());
  if (!c.ok) return;
  EXPECT_EQ(read->changes, c.expected.changes);
  EXPECT_EQ(read->intelligence, c.expected.intelligence);
  EXPECT_EQ(read->delivered, c.expected.delivered);
}

// A list may be shorter than the schema but not longer, so list_four fails even though its extra
// element is null. Positions can't be skipped: to reach delivered, list_three has to give both
// booleans first.
INSTANTIATE_TEST_SUITE_P(
    Table, PreferencesReading,
    testing::Values(
        PreferencesCase{"empty_object", "{}", true},
        PreferencesCase{"one_member", R"({"changes":true,"other":[1]})", true, {true, false, {}}},
        PreferencesCase{"map",
                        R"({"delivered":{"b":["1","2"],"a":[]}})",
                        true,
                        {false, false, {{"a", {}}, {"b", {"1", "2"}}}}},
        PreferencesCase{"map_key_twice_keeps_last",
                        R"({"delivered":{"a":["1"],"a":["2"]}})",
                        true,
                        {false, false, {{"a", {"2"}}}}},
        PreferencesCase{"null_for_bool", R"({"changes":null})", false},
        PreferencesCase{"text_for_bool", R"({"changes":"true"})", false},
        PreferencesCase{"null_for_map", R"({"delivered":null})", false},
        PreferencesCase{"list_for_map", R"({"delivered":[]})", false},
        PreferencesCase{"number_in_list", R"({"delivered":{"a":["1",2]}})", false},
        PreferencesCase{"member_twice", R"({"changes":true,"changes":true})", false},
        PreferencesCase{"list_empty", "[]", true},
        PreferencesCase{"list_one", "[true]", true, {true, false, {}}},
        PreferencesCase{"list_two", "[true,false]", true, {true, false, {}}},
        PreferencesCase{
            "list_three", R"([false,true,{"a":["x"]}])", true, {false, true, {{"a", {"x"}}}}},
        PreferencesCase{"list_four", R"([false,true,{},null])", false},
        PreferencesCase{"list_null_element", "[null]", false}),
    [](const testing::TestParamInfo<PreferencesCase>& info) {
      return std::string(info.param.name);
    });

// Records nest: a page of notices, in either form at each level.
struct Notice {
  std::string id;
  std::string title;
};
struct Page {
  std::vector<Notice> notices;
};

// The reader of the Notice schema becomes the element reader of the list in Page, so each notice
// follows the same rules as a top-level record and picks its form on its own.
TEST(NestedRecords, ReadsListsOfRecordsInBothForms) {
  const RecordSchema<Notice> notice =
      RecordSchema<Notice>()
          .field("id", &Notice::id, text())
          .field("title", &Notice::title, text(), Presence::optional);
  const RecordSchema<Page> page = RecordSchema<Page>().field(
      "notices", &Page::notices, list_of(notice.reader()), Presence::optional);

  // Mixes the forms in one list: an object, an array that stops before the optional title, and a
  // full array. The second notice therefore ends with an empty title.
  Result<Page> read = read_record(R"({"notices":[{"id":"a","title":"A"},["b"],["c","C"]]})", page);
  ASSERT_TRUE(read.ok()) << read.error();
  ASSERT_EQ(read->notices.size(), 3u);
  EXPECT_EQ(read->notices[0].id, "a");
  EXPECT_EQ(read->notices[0].title, "A");
  EXPECT_EQ(read->notices[1].id, "b");
  EXPECT_EQ(read->notices[1].title, "");
  EXPECT_EQ(read->notices[2].title, "C");

  // The outer brackets are the Page in array form, the next ones its notices field, and the object
  // inside is the single notice.
  Result<Page> as_list = read_record(R"([[{"id":"a"}]])", page);
  ASSERT_TRUE(as_list.ok()) << as_list.error();
  EXPECT_EQ(as_list->notices.size(), 1u);

  // A fault deep inside fails the whole document.
  EXPECT_FALSE(read_record(R"({"notices":[{"id":"a"},{"id":"b","id":"c"}]})", page).ok());
  // The second notice lacks the required id; the valid one before it doesn't save the document.
  EXPECT_FALSE(read_record(R"({"notices":[{"id":"a"},{"title":"no id"}]})", page).ok());
  EXPECT_FALSE(read_record(R"({"notices":[["a","A",null]]})", page).ok());
}

// Puts 100000 nested arrays ahead of the one known member, so the reader must get past them to
// find id. Skipping that used a stack frame per level could run out of stack here.
TEST(NestedRecords, SkipsDeeplyNestedUnknownMembers) {
  const RecordSchema<Notice> notice = RecordSchema<Notice>().field("id", &Notice::id, text());
  std::string deep = std::string(100000, '[') + std::string(100000, ']');
  Result<Notice> read = read_record("{\"junk\":" + deep + ",\"id\":\"a\"}", notice);
  ASSERT_TRUE(read.ok()) << read.error();
  EXPECT_EQ(read->id, "a");
}

// Number ranges of the scalar readers, read as whole documents.
TEST(ScalarReaders, IntegerAndNumberRanges) {
  // An empty optional means that the reader must refuse the input, not that the result goes
  // unchecked.
  struct Case {
    std::string input;
    std::optional<std::int64_t> as_i64;
    std::optional<double> as_f64;
  };
  // The integers just inside and just outside the 64-bit range differ for i64 but not for f64:
  // 9223372036854775807 and 9223372036854775808 both round to 2^63 as doubles, and the expected
  // literals round the same way. -2e3 is refused as an integer because of its notation, and 1e400
  // is beyond the largest double, so it must fail rather than become infinity.
  const Case cases[] = {
      {"0", 0, 0.0},
      {"-9223372036854775808", INT64_MIN, -9223372036854775808.0},
      {"9223372036854775807", INT64_MAX, 9223372036854775807.0},
      {"9223372036854775808", std::nullopt, 9223372036854775808.0},
      {"-9223372036854775809", std::nullopt, -9223372036854775809.0},
      {"1.5", std::nullopt, 1.5},
      {"-2e3", std::nullopt, -2000.0},
      {"1e400", std::nullopt, std::nullopt},
      {"\"1\"", std::nullopt, std::nullopt},
      {"null", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    Result<std::int64_t> i = read_document(c.input, i64());
    // Stops the test on a mismatch, so that the dereferences below happen only when both sides
    // hold a value.
    ASSERT_EQ(i.ok(), c.as_i64.has_value());
    if (i.ok()) {
      EXPECT_EQ(*i, *c.as_i64);
    }
    Result<double> f = read_document(c.input, f64());
    ASSERT_EQ(f.ok(), c.as_f64.has_value());
    if (f.ok()) {
      EXPECT_EQ(*f, *c.as_f64);
    }
  }
}

}  // namespace
}  // namespace quorvane::json
