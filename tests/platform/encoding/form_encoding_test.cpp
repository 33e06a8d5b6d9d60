/*
 * Pins both directions of form encoding by exact strings: encode_form escapes and joins key and
 * value pairs, and decode_form_component turns one component back into text. The decoding cases
 * have no failure result: malformed escapes stay as written, and bytes that are not UTF-8 become
 * U+FFFD.
 */
#include "platform/encoding/form_encoding.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

TEST(EncodeForm, Bytes) {
  const std::pair<std::string, std::string> cases[] = {
      {"http://127.0.0.1:49152/callback", "http%3A%2F%2F127.0.0.1%3A49152%2Fcallback"},
      {"a b", "a+b"},
      {"*-._", "*-._"},
      {"~+&=%", "%7E%2B%26%3D%25"},
      {"\xc3\xa9", "%C3%A9"},
      {std::string("\0\n", 2), "%00%0A"},
      {"AZaz09", "AZaz09"},
  };
  for (const auto& [in, out] : cases) {
    EXPECT_EQ(encode_form({{"k", in}}), "k=" + out) << in;
    // Names go through the same escaping as values, and an empty value still keeps its equals
    // sign.
    EXPECT_EQ(encode_form({{in, ""}}), out + "=") << in;
  }
}

TEST(EncodeForm, PairsInOrder) {
  EXPECT_EQ(encode_form({}), "");
  EXPECT_EQ(encode_form(
                {{"grant_type", "refresh_token"}, {"refresh_token", "a/b c"}, {"client_id", "x"}}),
            "grant_type=refresh_token&refresh_token=a%2Fb+c&client_id=x");
  EXPECT_EQ(encode_form({{"", ""}, {"", ""}}), "=&=");
}

TEST(DecodeFormComponent, FollowsTheFormRules) {
  struct {
    std::string in;
    std::string out;
  } cases[] = {
      {"a+b", "a b"},
      {"%41%2b%2B", "A++"},
      {"%", "%"},
      {"%4", "%4"},
      {"%zz", "%zz"},
      {"100%", "100%"},
      {"%C3%A9", "\xC3\xA9"},
      {"%FF", "\xEF\xBF\xBD"},
      {"%E2%82", "\xEF\xBF\xBD"},                             // truncated sequence: one replacement
      {"%ED%A0%80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate
      {"%F0%9F%98%80", "\xF0\x9F\x98\x80"},
      {"", ""},
  };
  // The surrogate %ED%A0%80 gives three replacements, one for each byte, while the cut-off %E2%82
  // gives one for both.
  for (const auto& c : cases) EXPECT_EQ(decode_form_component(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace quorvane
