#include "platform/base/text.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace quorvane {
namespace {

TEST(Utf8Validation, AcceptsWellFormedAndRefusesMalformed) {
  struct Case {
    std::string bytes;
    bool valid;
  };
  const Case cases[] = {
      {"", true},
      {"plain ascii", true},
      {"caf\xC3\xA9", true},
      {"\xE2\x82\xAC", true},       // euro sign
      {"\xF0\x9F\x98\x80", true},   // emoji
      {"\xF4\x8F\xBF\xBF", true},   // U+10FFFF
      {"\xC3", false},              // truncated
      {"\xC0\xAF", false},          // overlong slash
      {"\xE0\x80\xAF", false},      // overlong
      {"\xED\xA0\x80", false},      // surrogate
      {"\xF4\x90\x80\x80", false},  // above U+10FFFF
      {"\xFF", false},
      {"a\x80", false},                // stray continuation
      {std::string("a\0b", 3), true},  // NUL is valid UTF-8
  };
  for (const auto& c : cases) EXPECT_EQ(is_valid_utf8(c.bytes), c.valid) << c.bytes;
}

// One U+FFFD for each longest ill-formed start, as browsers decode: the URL parser and the form
// decoding of the sign-in callback both rely on it.
TEST(Utf8WithReplacement, ReplacesEachIllFormedPartOnce) {
  const std::string fffd = "\xEF\xBF\xBD";
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"caf\xC3\xA9 \xF0\x9F\x98\x80", "caf\xC3\xA9 \xF0\x9F\x98\x80"},
      {"a\xF0\x9F\x98", "a" + fffd},                    // truncated at the end
      {"\xE2\x82\xE2\x82\xAC", fffd + "\xE2\x82\xAC"},  // truncated, then whole
      {"\xED\xA0\x80", fffd + fffd + fffd},             // a surrogate is three parts
      {"\xC0\xAF", fffd + fffd},                        // overlong
      {"\xC3\xA9\xFF\x80", "\xC3\xA9" + fffd + fffd},
  };
  for (const auto& [bytes, text] : cases) {
    EXPECT_EQ(utf8_with_replacement(bytes), text) << bytes;
    EXPECT_TRUE(is_valid_utf8(utf8_with_replacement(bytes)));
  }
}

TEST(AsciiCase, OnlyLettersAToZChange) {
  EXPECT_EQ(ascii_lowercase("X-Quorvane-\xC3\x89"), "x-quorvane-\xC3\x89");
  EXPECT_EQ(ascii_uppercase("get \xC3\xA9"), "GET \xC3\xA9");
  EXPECT_TRUE(equals_ignoring_ascii_case("Content-Type", "content-TYPE"));
  EXPECT_FALSE(equals_ignoring_ascii_case("\xC3\xA9", "\xC3\x89"));
  EXPECT_FALSE(equals_ignoring_ascii_case("gzip", "gzip "));
  EXPECT_EQ(trim_blanks_and_tabs(" \t a b \t"), "a b");
  EXPECT_EQ(trim_blanks_and_tabs("\r\na\n"), "\r\na\n");
}

TEST(WhiteSpaceTrim, RemovesEveryWhiteSpaceCharacterAtBothEnds) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"", ""},
      {"   ", ""},
      {" a b ", "a b"},
      {"\t\n\v\f\r x \r\n", "x"},
      {"\xC2\x85x\xC2\xA0", "x"},                                  // U+0085, U+00A0
      {"\xE1\x9A\x80x\xE3\x80\x80", "x"},                          // U+1680, U+3000
      {"\xE2\x80\x80\xE2\x80\x8Ax\xE2\x80\xA8\xE2\x80\xA9", "x"},  // U+2000, U+200A, U+2028, U+2029
      {"\xE2\x80\xAFx\xE2\x81\x9F", "x"},                          // U+202F, U+205F
      {"\xE2\x80\x8Bx", "\xE2\x80\x8Bx"},                          // U+200B is not White_Space
      {"\xC3\xA9", "\xC3\xA9"},
  };
  for (const auto& c : cases) EXPECT_EQ(trim_white_space(c.in), c.out) << c.in;
}

TEST(CharacterClasses, SpaceAndControlDetection) {
  EXPECT_FALSE(has_space_or_control("abc-._~"));
  EXPECT_TRUE(has_space_or_control("a b"));
  EXPECT_TRUE(has_space_or_control("a\x7F"));
  EXPECT_TRUE(has_space_or_control("a\xC2\x9F"));  // U+009F
  EXPECT_TRUE(has_space_or_control("a\xC2\xA0"));  // no-break space
  EXPECT_FALSE(contains_white_space("a\x01"));
  EXPECT_EQ(count_code_points("h\xC3\xA9\xF0\x9F\x98\x80"), 3u);
}

}  // namespace
}  // namespace quorvane
