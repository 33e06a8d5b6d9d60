/*
 * Feeds literal reply bodies to parse_token_response against a fixed clock and checks the tokens
 * and the absolute expiry that come back. The first test loops over a table of refresh replies,
 * where a row holds a body, a verdict and, on success, the expected fields. The other two tests
 * vary the last two arguments, the previous refresh token and whether one is required, since these
 * decide what a missing refresh token means.
 */
#include "src/signin/token_response.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

namespace quorvane {
namespace {

// A fixed clock makes each expiry exact: expires_in 3600 must give 1700003600. It also places the
// overflow edge, as the largest expires_in that still fits is UINT64_MAX - kNow,
// 18446744072009551615.
constexpr std::uint64_t kNow = 1'700'000'000;

struct Case {
  const char* name;
  std::string body;
  bool ok;
  // Expected on success.
  std::string access = "at";
  // Rows stop after the last field that differs from these defaults. A successful row whose reply
  // carries no refresh token must therefore spell out "rt-old", or the check would look for
  // "rt-new".
  std::string refresh = "rt-new";
  std::uint64_t expires_at = kNow + 3600;
};

// A refresh: the previous refresh token is kept when the reply has none.
TEST(ParseTokenResponse, RefreshReplies) {
  // The two overflow rows are a pair: kNow plus UINT64_MAX - kNow lands exactly on UINT64_MAX and
  // passes, while one second more would wrap to 0 and must be refused. In the array form the
  // position gives the meaning (access token, refresh token, expiry, type) and the length must be
  // four. Raw literals leave \t and \n for the JSON parser to decode; rows with \x bytes use
  // ordinary literals, so that the body holds the UTF-8 bytes themselves.
  const Case cases[] = {
      {"full object",
       R"({"access_token":"at","refresh_token":"rt-new","expires_in":3600,"token_type":"Bearer"})",
       true},
      {"only access and expiry keeps previous", R"({"access_token":"at","expires_in":3600})", true,
       "at", "rt-old"},
      {"null refresh keeps previous",
       R"({"access_token":"at","refresh_token":null,"expires_in":3600})", true, "at", "rt-old"},
      {"empty refresh stays empty", R"({"access_token":"at","refresh_token":"","expires_in":3600})",
       true, "at", ""},
      {"extra members skipped",
       R"({"scope":"a b","access_token":"at","x":{"y":[1,2]},"expires_in":3600,"refresh_token":"rt-new"})",
       true},
      {"white space around", " \n\t{\"access_token\":\"at\",\"expires_in\":3600}\r\n ", true, "at",
       "rt-old"},
      {"array with nulls", R"(["at",null,3600,null])", true, "at", "rt-old"},
      {"array full", R"(["at","rt-new",3600,"bearer"])", true},
      {"expires_in 1", R"({"access_token":"at","expires_in":1})", true, "at", "rt-old", kNow + 1},
      {"expires_in up to the limit",
       R"({"access_token":"at","expires_in":)" + std::to_string(UINT64_MAX - kNow) + "}", true,
       "at", "rt-old", UINT64_MAX},
      // token_type
      {"bearer lower", R"({"access_token":"at","expires_in":3600,"token_type":"bearer"})", true,
       "at", "rt-old"},
      {"BEARER upper", R"({"access_token":"at","expires_in":3600,"token_type":"BEARER"})", true,
       "at", "rt-old"},
      {"null token_type", R"({"access_token":"at","expires_in":3600,"token_type":null})", true,
       "at", "rt-old"},
      {"bearer and blank", R"({"access_token":"at","expires_in":3600,"token_type":"bearer "})",
       false},
      {"bearer and word", R"({"access_token":"at","expires_in":3600,"token_type":"bearer x"})",
       false},
      {"mac", R"({"access_token":"at","expires_in":3600,"token_type":"mac"})", false},
      {"numeric type", R"({"access_token":"at","expires_in":3600,"token_type":1})", false},
      {"dotless i is not I",
       "{\"access_token\":\"at\",\"expires_in\":3600,\"token_type\":\"bearer\xc4\xb1\"}", false},
      // expires_in
      {"expires_in 0", R"({"access_token":"at","expires_in":0})", false},
      {"expires_in absent", R"({"access_token":"at"})", false},
      {"expires_in null", R"({"access_token":"at","expires_in":null})", false},
      {"expires_in negative", R"({"access_token":"at","expires_in":-5})", false},
      {"expires_in fractional", R"({"access_token":"at","expires_in":3600.5})", false},
      {"expires_in with exponent", R"({"access_token":"at","expires_in":3.6e3})", false},
      {"expires_in as text", R"({"access_token":"at","expires_in":"3600"})", false},
      {"expires_in above 2^64-1", R"({"access_token":"at","expires_in":18446744073709551616})",
       false},
      {"now + expires_in overflows",
       R"({"access_token":"at","expires_in":)" + std::to_string(UINT64_MAX - kNow + 1) + "}",
       false},
      // access_token
      {"empty access token", R"({"access_token":"","expires_in":3600})", false},
      {"blank in token", R"({"access_token":"a t","expires_in":3600})", false},
      {"tab in token", R"({"access_token":"a\tt","expires_in":3600})", false},
      {"no-break space in token", "{\"access_token\":\"a\xc2\xa0t\",\"expires_in\":3600}", false},
      {"ideographic space in token", "{\"access_token\":\"a\xe3\x80\x80t\",\"expires_in\":3600}",
       false},
      {"escaped line feed in token", R"({"access_token":"a\nt","expires_in":3600})", false},
      {"missing access token", R"({"expires_in":3600})", false},
      {"null access token", R"({"access_token":null,"expires_in":3600})", false},
      {"numeric access token", R"({"access_token":5,"expires_in":3600})", false},
      {"refresh token as number", R"({"access_token":"at","refresh_token":5,"expires_in":3600})",
       false},
      // shape
      {"duplicate access_token", R"({"access_token":"at","access_token":"at","expires_in":3600})",
       false},
      {"duplicate expires_in", R"({"access_token":"at","expires_in":3600,"expires_in":3600})",
       false},
      {"array of three", R"(["at",null,3600])", false},
      {"array of five", R"(["at",null,3600,null,null])", false},
      {"trailing second value", R"({"access_token":"at","expires_in":3600} {})", false},
      {"trailing garbage", R"({"access_token":"at","expires_in":3600}x)", false},
      {"not JSON", "access_token=at", false},
      {"empty body", "", false},
      {"a bare text", R"("at")", false},
      {"null", "null", false},
  };
  for (const auto& c : cases) {
    // The previous token appears in none of the bodies, so "rt-old" in a result proves that it
    // came from this argument.
    auto result = parse_token_response(c.body, kNow, std::string("rt-old"), false);
    // ASSERT and not EXPECT, since the checks below read through the result, which holds no value
    // after a failure. One wrong verdict ends the whole test, and later rows do not run.
    ASSERT_EQ(result.ok(), c.ok) << c.name;
    if (!c.ok) {
      // Refusals share one error code, whether the body is not JSON, a member has the wrong type
      // or the expiry overflows.
      EXPECT_EQ(result.error(), SignInError::token_response_invalid) << c.name;
      continue;
    }
    EXPECT_EQ(result->access_token, c.access) << c.name;
    EXPECT_EQ(result->refresh_token, c.refresh) << c.name;
    EXPECT_EQ(result->expires_at_unix, c.expires_at) << c.name;
  }
}

// A code exchange has no previous refresh token and requires a new, non-empty one.
TEST(ParseTokenResponse, CodeExchangeRequiresARefreshToken) {
  struct {
    const char* body;
    bool ok;
  } cases[] = {
      {R"({"access_token":"at","refresh_token":"rt","expires_in":3600})", true},
      {R"({"access_token":"at","expires_in":3600})", false},
      {R"({"access_token":"at","refresh_token":null,"expires_in":3600})", false},
      {R"({"access_token":"at","refresh_token":"","expires_in":3600})", false},
  };
  for (const auto& c : cases) {
    // With no earlier token to fall back on, absent, null and empty refresh tokens are all
    // refused, though the table above accepts all three. EXPECT is enough here because the result
    // is not read through.
    auto result = parse_token_response(c.body, kNow, std::nullopt, true);
    EXPECT_EQ(result.ok(), c.ok) << c.body;
  }
}

// Without a previous token and without a requirement, a reply without one yields an empty one.
TEST(ParseTokenResponse, NoPreviousAndNotRequiredGivesEmptyRefreshToken) {
  auto result =
      parse_token_response(R"({"access_token":"at","expires_in":60})", kNow, std::nullopt, false);
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(result->refresh_token, "");
}

}  // namespace
}  // namespace quorvane
