/*
 * Feeds reply bodies to classify_oauth_error and checks which error comes back: invalid_grant and
 * access_denied have their own results, and the other rows, from different spellings to text that
 * is not JSON, yield the fallback passed by the caller.
 */
#include <gtest/gtest.h>

#include <string>

#include "src/signin/token_endpoint.h"

namespace quorvane {
namespace {

TEST(ClassifyOAuthError, RecognisesOnlyTheExactWords) {
  // This value differs from both named results, so a row that expects the fallback cannot pass
  // through a recognised word.
  const auto fallback = SignInError::refresh_rejected;
  struct {
    std::string body;
    SignInError expected;
  } cases[] = {
      {R"({"error":"invalid_grant"})", SignInError::sign_in_required},
      {R"({"error":"invalid_grant","error_description":"expired"})", SignInError::sign_in_required},
      {R"({"error":"access_denied"})", SignInError::cancelled},
      {R"({"error":"INVALID_GRANT"})", fallback},
      {R"({"error":"invalid-grant"})", fallback},
      {R"({"error":"invalid_grant "})", fallback},
      {R"({"error":"server_error"})", fallback},
      {R"({"error":""})", fallback},
      {R"({"error":")" + std::string(65, 'a') + "\"}", fallback},
      {R"({"error":")" + std::string(64, 'a') + "\"}", fallback},
      {R"({"error":null})", fallback},
      {R"({"error":5})", fallback},
      {R"({"message":"invalid_grant"})", fallback},
      {R"(["invalid_grant"])", fallback},
      {R"("invalid_grant")", fallback},
      {"invalid_grant", fallback},
      {"<html>503</html>", fallback},
      {"", fallback},
  };
  for (const auto& c : cases)
    EXPECT_EQ(classify_oauth_error(c.body, fallback), c.expected) << c.body;
  // A second fallback value shows that the argument is returned, not a fixed error.
  EXPECT_EQ(classify_oauth_error("{}", SignInError::exchange_rejected),
            SignInError::exchange_rejected);
}

}  // namespace
}  // namespace quorvane
