/*
 * Feeds whole HTTP requests, as raw text, to judge_callback_request and compares each decision
 * with the one written next to the request. A request is built by get(), or spelled out by hand
 * where its first line or its ending is unusual; the expectation comes from code(), fails(), kPage
 * or kSilent. One loop checks the action first and looks into the outcome only when the action is
 * finish. A second test checks constant_time_equal on equal pairs and on pairs that differ in
 * content, case or length.
 */
#include "oauth/callback_request.h"

#include <gtest/gtest.h>

#include <string>

namespace quorvane {
namespace {

using Action = CallbackDecision::Action;

// The state that every row is judged against. Rows that should give a code carry it exactly; the
// mismatch rows add an x, drop the last character (42 left) or send an empty value.
const std::string kState = "S7a0Zk3uQ2l-b_Hn5xVjRr8mYc1TfW4gEiPo6dLsKqA";  // 43 characters

std::string get(const std::string& target, const std::string& rest = "Host: 127.0.0.1\r\n") {
  return "GET " + target + " HTTP/1.1\r\n" + rest + "\r\n";
}

// What one row expects. kind is compared only when action is finish and code is empty, so its
// default means nothing in the other rows.
struct Expect {
  Action action;
  std::optional<std::string> code = std::nullopt;  // for finish: the code, or none for a failure
  OAuthError kind = OAuthError::callback_invalid;
};

Expect code(std::string c) {
  return {Action::finish, std::move(c)};
}
Expect fails(OAuthError kind) {
  return {Action::finish, std::nullopt, kind};
}
const Expect kPage{Action::answer_page};
const Expect kSilent{Action::close_silently};

TEST(JudgeCallbackRequest, Table) {
  const std::string s = "state=" + kState;
  // 2048 bytes is the longest code that passes: the row that appends one more c, 2049 in all,
  // expects callback_invalid.
  const std::string long_code(2048, 'c');
  // The rows also pin down which finding wins. An error parameter outweighs a valid code, and
  // access_denied gives cancelled even without a state; sent twice, it gives callback_invalid
  // instead. A missing state is callback_invalid, but one that is present and differs, even an
  // empty one, is state_mismatch. The request must be UTF-8 to its last byte: a lone \xc3 after
  // the blank line turns a good request into a silent close.
  struct {
    const char* name;
    std::string request;
    Expect expect;
  } cases[] = {
      {"code and state", get("/callback?code=abc&" + s), code("abc")},
      {"state before code", get("/callback?" + s + "&code=abc"), code("abc")},
      {"other parameters ignored", get("/callback?x=1&code=abc&&" + s + "&iss=z"), code("abc")},
      {"runs of blanks in the request line",
       "  GET \t /callback?code=abc&" + s + "   HTTP/1.1\r\n\r\n", code("abc")},
      {"no protocol version", "GET /callback?code=abc&" + s + "\r\n\r\n", code("abc")},
      {"bare line feeds before the blank line", "GET /callback?code=abc&" + s + "\n\r\n\r\n",
       code("abc")},
      {"escaped name counts", get("/callback?%63ode=abc&" + s), code("abc")},
      {"escaped value decoded", get("/callback?code=a%2Fb%3D&" + s), code("a/b=")},
      {"code of 2048 bytes", get("/callback?code=" + long_code + "&" + s), code(long_code)},
      {"bytes after the head may follow", get("/callback?code=abc&" + s) + "body", code("abc")},
      // Not the callback: page, and the wait goes on.
      {"site icon", get("/favicon.ico"), kPage},
      {"trailing slash", get("/callback/?code=abc&" + s), kPage},
      {"letter case", get("/Callback?code=abc&" + s), kPage},
      {"longer name", get("/callbacks?code=abc&" + s), kPage},
      {"POST", "POST /callback?code=abc&" + s + " HTTP/1.1\r\n\r\n", kPage},
      {"lower-case method", "get /callback?code=abc&" + s + " HTTP/1.1\r\n\r\n", kPage},
      {"method only", "GET\r\n\r\n", kPage},
      {"empty request line", "\r\n\r\n", kPage},
      {"absolute target", get("http://127.0.0.1/callback?code=abc&" + s), kPage},
      // Callback path with an unusable query: page, and the wait ends.
      {"no query", get("/callback"), fails(OAuthError::callback_invalid)},
      {"empty query", get("/callback?"), fails(OAuthError::callback_invalid)},
      {"access denied", get("/callback?error=access_denied"), fails(OAuthError::cancelled)},
      {"access denied with state", get("/callback?error=access_denied&" + s),
       fails(OAuthError::cancelled)},
      {"other error next to a valid code", get("/callback?code=abc&" + s + "&error=server_error"),
       fails(OAuthError::callback_invalid)},
      {"empty error", get("/callback?code=abc&" + s + "&error="),
       fails(OAuthError::callback_invalid)},
      {"code twice, equal", get("/callback?code=abc&code=abc&" + s),
       fails(OAuthError::callback_invalid)},
      {"state twice", get("/callback?code=abc&" + s + "&" + s),
       fails(OAuthError::callback_invalid)},
      {"error twice", get("/callback?error=access_denied&error=access_denied"),
       fails(OAuthError::callback_invalid)},
      {"code 2049 bytes", get("/callback?code=" + long_code + "c&" + s),
       fails(OAuthError::callback_invalid)},
      {"empty code", get("/callback?code=&" + s), fails(OAuthError::callback_invalid)},
      {"code without =", get("/callback?code&" + s), fails(OAuthError::callback_invalid)},
      {"code decodes to a blank", get("/callback?code=a+b&" + s),
       fails(OAuthError::callback_invalid)},
      {"code decodes to a line feed", get("/callback?code=a%0Ab&" + s),
       fails(OAuthError::callback_invalid)},
      {"code decodes to a no-break space", get("/callback?code=a%C2%A0b&" + s),
       fails(OAuthError::callback_invalid)},
      {"code decodes to C1 control", get("/callback?code=a%C2%85b&" + s),
       fails(OAuthError::callback_invalid)},
      {"state missing", get("/callback?code=abc"), fails(OAuthError::callback_invalid)},
      {"code missing", get("/callback?" + s), fails(OAuthError::callback_invalid)},
      {"state with one extra character", get("/callback?code=abc&" + s + "x"),
       fails(OAuthError::state_mismatch)},
      {"state one short", get("/callback?code=abc&" + s.substr(0, s.size() - 1)),
       fails(OAuthError::state_mismatch)},
      {"empty state", get("/callback?code=abc&state="), fails(OAuthError::state_mismatch)},
      // Incomplete or not text: closed without an answer.
      {"no blank line", "GET /callback?code=abc&" + s + " HTTP/1.1\r\nHost: x\r\n", kSilent},
      {"too short", "\r\n\r", kSilent},
      {"empty", "", kSilent},
      {"not UTF-8 in the head", get("/callback?code=ab\xff&" + s), kSilent},
      {"not UTF-8 after the head", get("/callback?code=abc&" + s) + "\xc3", kSilent},
  };
  for (const auto& c : cases) {
    CallbackDecision d = judge_callback_request(c.request, kState);
    // ASSERT ends the whole test at the first row with a wrong action, so later rows are not run;
    // the name tells which row it was.
    ASSERT_EQ(d.action, c.expect.action) << c.name;
    if (d.action != Action::finish) {
      EXPECT_FALSE(d.outcome.has_value()) << c.name;
      continue;
    }
    // Needed before the dereferences below: an empty optional has no outcome to ask.
    ASSERT_TRUE(d.outcome.has_value()) << c.name;
    if (c.expect.code) {
      ASSERT_TRUE(d.outcome->ok()) << c.name;
      EXPECT_EQ(d.outcome->value(), *c.expect.code) << c.name;
    } else {
      ASSERT_FALSE(d.outcome->ok()) << c.name;
      EXPECT_EQ(d.outcome->error(), c.expect.kind) << c.name;
    }
  }
}

TEST(ConstantTimeEqual, ComparesWholeTexts) {
  EXPECT_TRUE(constant_time_equal("", ""));
  EXPECT_TRUE(constant_time_equal("abc", "abc"));
  EXPECT_FALSE(constant_time_equal("abc", "abd"));
  EXPECT_FALSE(constant_time_equal("abc", "Abc"));
  EXPECT_FALSE(constant_time_equal("abc", "abcd"));
  EXPECT_FALSE(constant_time_equal("", "a"));
  // The length 3 is needed: built from the literals alone, both strings would end at the zero byte
  // and be the same "a". The difference lies after that byte, so a comparison that stopped there
  // would answer true.
  EXPECT_FALSE(constant_time_equal(std::string("a\0b", 3), std::string("a\0c", 3)));
}

}  // namespace
}  // namespace quorvane
