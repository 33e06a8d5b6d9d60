/*
 * Checks the two steps that turn a service reply into notices: shorten_text, which tidies and cuts
 * a text, and read_notices, which parses a page of JSON and returns the notices that can be used.
 * Two small helpers build the pages from raw JSON pieces, so a case can also hold malformed or
 * repeated members. A page that breaks the expected form yields an empty list, not an error.
 */
#include "src/notifications/notice_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvane {
namespace {

const std::string kId = "0b6f1f3e-0000-4000-8000-000000000001";
const std::string kChange = "0b6f1f3e-0000-4000-8000-000000000002";

TEST(ShortenTextTest, CollapsesWhiteSpaceAndCutsByCharacters) {
  struct Case {
    std::string text;
    std::size_t limit;
    std::string expected;
  };
  // White space outside ASCII, two or three bytes long in UTF-8. A check that looked at single
  // bytes would miss it.
  const std::string nbsp = "\xc2\xa0", ideographic = "\xe3\x80\x80", nel = "\xc2\x85";
  // Runs of white space become one space and those at the ends vanish, so "  a  b\t\n c  " gives
  // "a b c". The limit then counts characters: two accented letters take four bytes yet fit a
  // limit of 2.
  const std::vector<Case> cases = {
      {"  a  b\t\n c  ", 80, "a b c"},
      {"a" + nbsp + ideographic + nel + "b\u2028c", 80, "a b c"},
      {"\v\f\r", 80, ""},
      {"", 80, ""},
      {"abc def", 4, "abc "},  // a cut may end in a space
      {"abc def", 3, "abc"},
      {"\xc3\xa9\xc3\xa9\xc3\xa9", 2, "\xc3\xa9\xc3\xa9"},  // characters, not bytes
      {"\xf0\x9f\x98\x80 x", 1, "\xf0\x9f\x98\x80"},
      {"a\xe2\x80\x8b"
       "b",
       80,
       "a\xe2\x80\x8b"
       "b"},  // U+200B is not white space
  };
  for (const auto& c : cases) EXPECT_EQ(shorten_text(c.text, c.limit), c.expected) << c.text;

  // 50 words of one letter with two spaces between: one space between, cut at 80, no ellipsis.
  std::string title;
  // The separator precedes each letter but the first, and i % 26 starts the alphabet again after
  // "z". With single spaces the text has 50 letters and 49 spaces, 99 characters, so the limit of
  // 80 does cut it.
  for (int i = 0; i < 50; ++i) title += (i ? "  " : "") + std::string(1, 'a' + i % 26);
  const std::string shortened = shorten_text(title, 80);
  // The text is plain ASCII, so its size in bytes equals its number of characters.
  EXPECT_EQ(shortened.size(), 80u);
  EXPECT_EQ(shortened.find("  "), std::string::npos);
  EXPECT_EQ(shortened.substr(0, 6), "a b c ");
}

// Puts the text between the brackets unchanged; several notices must bring their own commas.
std::string page(const std::string& notices) {
  return R"({"notifications":[)" + notices + "]}";
}
// Appends the fields directly after the change id, so a non-empty argument has to start with a
// comma.
std::string notice(const std::string& fields) {
  return R"({"id":")" + kId + R"(","kind":"change","changeId":")" + kChange + "\"" + fields + "}";
}

TEST(ReadNoticesTest, ReadsPagesStrictlyAndKeepsOnlyUsableNotices) {
  struct Case {
    const char* name;
    std::string text;
    std::size_t count;
  };
  // One wrongly typed member empties the whole page: a null title in the second notice also costs
  // the valid first one. Lists are read by position, so a notice may be id, kind, change id and
  // title, while seven elements are too many. Unknown members do no harm, but a repeated known one
  // does.
  const std::vector<Case> cases = {
      {"plain", page(notice("")), 1},
      {"other members skipped", page(notice(R"(,"unread":true,"x":null)")) + "", 1},
      {"page members skipped", R"({"unreadCount":3,"notifications":[)" + notice("") + "]}", 1},
      {"no notifications member", R"({"unreadCount":3})", 0},
      {"page as one-element list", "[[" + notice("") + "]]", 1},
      {"notice as list", page(R"([")" + kId + R"(","intelligence",")" + kChange + R"(","t"])"), 1},
      {"notice list of seven",
       page(R"([")" + kId + R"(","change",")" + kChange + R"(","t","c","s","x"])"), 0},
      {"null title spoils the page", page(notice("") + "," + notice(R"(,"title":null)")), 0},
      {"number summary", page(notice(R"(,"summary":1)")), 0},
      {"repeated member", page(notice(R"(,"title":"a","title":"b")")), 0},
      {"repeated page member", R"({"notifications":[],"notifications":[]})", 0},
      {"missing kind", page(R"({"id":")" + kId + R"(","changeId":")" + kChange + "\"}"), 0},
      {"trailing text", page(notice("")) + " x", 0},
      {"trailing white space", page(notice("")) + " \r\n\t", 1},
      {"kind Change",
       page(R"({"id":")" + kId + R"(","kind":"Change","changeId":")" + kChange + "\"}"), 0},
      {"id not UUID", page(R"({"id":"n-1","kind":"change","changeId":")" + kChange + "\"}"), 0},
      {"change id not UUID", page(R"({"id":")" + kId + R"(","kind":"change","changeId":"c"})"), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(read_notices(c.text).size(), c.count) << c.name;
}

TEST(ReadNoticesTest, LowersIdsAndShortensTexts) {
  // Capital letters in both ids, 100 and 200 characters of text and uneven spaces give every rule
  // something to change.
  const std::string text =
      page(R"({"id":"0B6F1F3E-0000-4000-8000-00000000000A","kind":"intelligence",)"
           R"("changeId":"0B6F1F3E-0000-4000-8000-00000000000B","title":")" +
           std::string(100, 'T') + R"(","companyName":"  Acme   Inc ","summary":")" +
           std::string(200, 's') + "\"}");
  auto notices = read_notices(text);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].id, "0b6f1f3e-0000-4000-8000-00000000000a");
  EXPECT_EQ(notices[0].change_id, "0b6f1f3e-0000-4000-8000-00000000000b");
  EXPECT_EQ(notices[0].kind, "intelligence");
  EXPECT_EQ(notices[0].title, std::string(80, 'T'));
  EXPECT_EQ(notices[0].company_name, "Acme Inc");
  // The summary has a larger limit than the title: 200 characters are cut to 180, while the
  // title's 100 are cut to 80.
  EXPECT_EQ(notices[0].summary, std::string(180, 's'));
}

}  // namespace
}  // namespace quorvane
