#include "platform/url/bidi_rule.h"

#include <gtest/gtest.h>

namespace quorvane::url_detail {
namespace {

TEST(PunycodeTest, DecodesLabelBodies) {
  struct Case {
    const char* encoded;
    std::u32string decoded;
  };
  const Case cases[] = {
      {"bcher-kva", U"b\u00fccher"},
      {"n3h", U"\u2603"},
      {"9dbne9b", U"\u05e9\u05dc\u05d5\u05dd"},
      {"1-ymc", U"\u06271"},
      {"ls8h", U"\U0001F4A9"},
      {"abc-", U"abc"},
  };
  for (const Case& c : cases) {
    std::u32string out;
    EXPECT_TRUE(decode_punycode(c.encoded, out)) << c.encoded;
    EXPECT_EQ(out, c.decoded) << c.encoded;
  }
  std::u32string out;
  for (const char* bad : {"b", "99999999999", "\xc3\xa9-a", "ab$"}) {
    EXPECT_FALSE(decode_punycode(bad, out)) << bad;
  }
}

TEST(BidiRuleTest, AppliesToEveryLabelOnceOneIsRightToLeft) {
  struct Case {
    const char* domain;
    bool ok;
  };
  const Case cases[] = {
      {"0a.example", true},  // no right-to-left text: nothing to check
      {"a-.example", true},          {"xn--mgb.com", true},  // Arabic letter alone
      {"xn--1-ymc.com", true},                               // Arabic letter then a European digit
      {"xn--9dbne9b.xn--mgb", true},                         // Hebrew and Arabic labels
      {"0a.xn--mgb", false},       // a left-to-right label must start with a letter
      {"a-.xn--mgb", false},       // ... and end with a letter or digit
      {"xn--n3h.xn--mgb", false},  // a symbol cannot start a label
      {"xn--a-zmc.com", false},    // a Latin letter inside a right-to-left label
      {"a..xn--mgb.", true},       // empty labels are not checked
  };
  for (const Case& c : cases) {
    EXPECT_EQ(satisfies_bidi_rule(c.domain), c.ok) << c.domain;
  }
}

}  // namespace
}  // namespace quorvane::url_detail
