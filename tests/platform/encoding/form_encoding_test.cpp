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

}  // namespace
}  // namespace quorvane
