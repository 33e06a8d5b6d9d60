/*
 * Pins the stored form of a sign-in record from both directions. The first test compares the
 * writer's output character for character and then reads it back, so the text and the round trip
 * are both held fixed. The second gives the reader hand-written texts and asks only whether a
 * record comes out, since a refusal shows as an empty optional.
 */
#include "src/signin/stored_credentials.h"

#include <gtest/gtest.h>

#include <string>

namespace quorvane {
namespace {

TEST(StoredCredentials, WritesOneCompactObjectInFieldOrder) {
  StoredCredentials c{"a\"b\\c\n\x01é", "r/t", 18446744073709551615u};
  EXPECT_EQ(write_stored_credentials(c),
            "{\"access_token\":\"a\\\"b\\\\c\\n\\u0001é\",\"refresh_token\":\"r/t\","
            "\"expires_at_unix\":18446744073709551615}");
  auto back = read_stored_credentials(write_stored_credentials(c));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->access_token, c.access_token);
  EXPECT_EQ(back->refresh_token, c.refresh_token);
  EXPECT_EQ(back->expires_at_unix, c.expires_at_unix);
}

TEST(StoredCredentials, ReadsOnlyTheAcceptedForms) {
  struct {
    const char* name;
    std::string text;
    bool readable;
  } cases[] = {
      {"object", R"({"access_token":"a","refresh_token":"r","expires_at_unix":5})", true},
      {"object in another order", R"({"expires_at_unix":5,"refresh_token":"r","access_token":"a"})",
       true},
      {"array", R"(["a","r",5])", true},
      {"extra member",
       R"({"access_token":"a","scope":[1,{"x":null}],"refresh_token":"r","expires_at_unix":5})",
       true},
      {"trailing blank", R"({"access_token":"a","refresh_token":"r","expires_at_unix":5} )", true},
      {"trailing line feed",
       "{\"access_token\":\"a\",\"refresh_token\":\"r\",\"expires_at_unix\":5}\n", true},
      {"null refresh token", R"({"access_token":"a","refresh_token":null,"expires_at_unix":5})",
       false},
      {"expiry as text", R"({"access_token":"a","refresh_token":"r","expires_at_unix":"5"})",
       false},
      {"negative expiry", R"({"access_token":"a","refresh_token":"r","expires_at_unix":-5})",
       false},
      {"fractional expiry", R"({"access_token":"a","refresh_token":"r","expires_at_unix":5.5})",
       false},
      {"expiry above 2^64-1",
       R"({"access_token":"a","refresh_token":"r","expires_at_unix":18446744073709551616})", false},
      {"duplicate access token",
       R"({"access_token":"a","access_token":"a","refresh_token":"r","expires_at_unix":5})", false},
      {"missing member", R"({"access_token":"a","expires_at_unix":5})", false},
      {"array of two", R"(["a","r"])", false},
      {"array of four", R"(["a","r",5,null])", false},
      {"trailing second value", R"({"access_token":"a","refresh_token":"r","expires_at_unix":5}{})",
       false},
      {"not UTF-8", "{\"access_token\":\"a\xff\",\"refresh_token\":\"r\",\"expires_at_unix\":5}",
       false},
      {"empty", "", false},
  };
  // Only the presence of a result is compared, not its fields, so the rows for reordered members
  // and for the array form do not show which value lands where.
  for (const auto& c : cases) {
    EXPECT_EQ(read_stored_credentials(c.text).has_value(), c.readable) << c.name;
  }
}

}  // namespace
}  // namespace quorvane
